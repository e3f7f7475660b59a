#pragma once
// Reader of the native song file, every version 0..12.

#include <cstdint>
#include <span>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace seq::files {

// Reads a song file held in memory (it begins with the magic) into song.
// Loading (append false) empties the song first and takes the head's
// settings, the joker list and the macros that are empty in config; appending
// adds the tracks in free slots and the texts after the present ones. A
// file of an unknown version fails before anything is changed. On failure
// the tracks read so far stay; a track that fails half-way leaves its slot
// empty.
LoadResult read_song_file(std::span<const std::uint8_t> data, song::Song& song,
                          shared::config::ConfigBlock& config, bool append);

}  // namespace seq::files
