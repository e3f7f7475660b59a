#pragma once
// A loaded song as text: the file's kind, the song's settings and texts, and
// each track's settings and events, one line per event cell.

#include <string>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace tools::dump {

std::string to_text(const seq::song::Song& song, const shared::config::ConfigBlock& config,
                    const seq::files::LoadResult& r, const std::string& path);

}  // namespace tools::dump
