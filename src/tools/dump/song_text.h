#pragma once
// A loaded song as text: the file's kind, the song's settings and texts, and
// each track's settings and events, one line per event cell.

#include <functional>
#include <string>
#include <string_view>

#include "seq/files/load_result.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"

namespace tools::dump {

// The text goes to `out` in pieces of about 16 KB, so a listing of any
// length is written through the same few pages of memory. Stops at the
// first piece `out` refuses and returns false.
bool write_text(const seq::song::Song& song, const shared::config::ConfigBlock& config,
                const seq::files::LoadResult& r, const std::string& path,
                const std::function<bool(std::string_view)>& out);

// The whole text as one string.
std::string to_text(const seq::song::Song& song, const shared::config::ConfigBlock& config,
                    const seq::files::LoadResult& r, const std::string& path);

}  // namespace tools::dump
