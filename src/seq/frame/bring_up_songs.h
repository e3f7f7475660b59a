#pragma once
// The songs named on kol's command line, loaded in order at bring-up.
//
// Each name gets ".kol" when it has no extension. The first file that loads
// replaces the empty song and brings its tempo (clamped to 6..239, which also
// becomes the initial tempo), signature, unzoom, jokers, save format and name;
// every later file is appended. A file that fails is reported and the next
// one is tried as a first file again, but only until one file has loaded: a
// failure after that never wipes what is in memory.

#include <functional>
#include <optional>
#include <string>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace seq::frame {

struct SongLoadReport {
    std::function<void(const std::string& name)> loading;       // "Loading..."
    std::function<void(const files::LoadResult& result)> failed;  // "Loading error" and a key
    std::function<void()> loaded;                                // after each file: redraw
};

struct CommandLineSongs {
    int loaded = 0;
    int failed = 0;
};

CommandLineSongs load_command_line_songs(const std::function<std::optional<std::string>()>& next_file,
                                         const std::string& music_dir, song::Song& song,
                                         shared::config::ConfigBlock& config, const SongLoadReport& report);

}  // namespace seq::frame
