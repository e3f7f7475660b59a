#pragma once
// A loaded song as one JSON object: format, version, tempo, beats_per_measure,
// unzoom, save_format, jokers, macros, notes, sysex, and the tracks with every
// saved setting and their cell lists.

#include <string>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace tools::dump {

std::string to_json(const seq::song::Song& song, const shared::config::ConfigBlock& config,
                    const seq::files::LoadResult& r);

}  // namespace tools::dump
