#pragma once
// Names of song files as the user types them.

#include <string>
#include <string_view>

namespace seq::frame {

inline constexpr std::string_view SONG_EXTENSION = ".kol";

// The name with ".kol" added when its last path component has no extension
// ("v1.2/song" gets one, "song.mid" keeps its own). The path is kept whole and
// its case as typed: a name cut or folded would load or save another file.
std::string with_song_extension(std::string_view name);

// The rescue file beside a song: "dir/NAME.rescue.kol" for "dir/NAME.ext".
std::string rescue_name(std::string_view song_path);

}  // namespace seq::frame
