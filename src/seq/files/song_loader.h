#pragma once
// The one entry for loading, appending and saving songs.
//
// load_song recognises the file by its first four bytes: "KOLM" goes to the
// native reader, "MThd" to the MIDI file reader. save_song writes the native
// file (type 0) or a MIDI file of format 0 (type 1) or 1 (type 2), always
// through a temporary file renamed into place, so a failed save leaves the
// previous file as it was.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace seq::files {

inline constexpr const char* SAVING_ERROR = "Saving error";

// A failed load in words: the table's message, and why a file did not open
// ("Unable to open file: Is a directory").
std::string load_failure_text(const LoadResult& result);
// "Saving error: PATH: REASON" (the reason an errno value; 0 leaves it out).
std::string saving_error_text(const std::string& path, int error_number);

// Opens path, or, when that fails and the path names no directory,
// music_directory/path (then handed back in the result's path), and reads
// it into song. The caller clamps the tempo, sets the clock, keeps the type
// as the save format (load only) and sends the initial settings.
LoadResult load_song(const std::string& music_directory, const std::string& path, bool append,
                     song::Song& song, shared::config::ConfigBlock& config);

// The same on a file already in memory (used by the fuzz targets and tools).
LoadResult load_song_image(std::span<const std::uint8_t> image, bool append, song::Song& song,
                           shared::config::ConfigBlock& config);

// The file image save_song would write for this type (0, 1 or 2).
std::vector<std::uint8_t> song_image(const song::Song& song, const shared::config::ConfigBlock& config,
                                     std::uint8_t type);

// Writes the song to path in the given type. With backup set, an existing
// file is first kept under its ".BAK" name as make_backup does (governed by
// BACKUP); a failed backup prevents the save. False means "Saving error",
// with errno saying why; the song in memory is never changed.
bool save_song(const std::string& path, std::uint8_t type, const song::Song& song,
               const shared::config::ConfigBlock& config, bool backup);

}  // namespace seq::files
