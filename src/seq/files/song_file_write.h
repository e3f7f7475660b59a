#pragma once
// Writer of the native song file (always the newest version).

#include <cstdint>
#include <vector>

#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace seq::files {

// The file image of the song: head, notes text, sysex list, jokers, the ten
// macros of config and every track that holds data, in slot order.
std::vector<std::uint8_t> write_song_file(const song::Song& song, const shared::config::ConfigBlock& config);

}  // namespace seq::files
