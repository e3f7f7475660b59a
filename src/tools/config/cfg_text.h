#pragma once
// Lines and tokens of a settings file (.CFG).
//
// A line keeps at most 999 characters; the rest of a longer line is dropped,
// not read as a line of its own. Lines end with LF or CR LF, and a final
// Ctrl-Z is ignored. An empty line, or one that begins with '#' or a space,
// carries nothing. A line's first token is everything up to the first white
// space (so a line that begins with a tab has an empty key); the values are
// the white-space separated tokens after it, each cut to 50 characters.

#include <string>
#include <string_view>
#include <vector>

namespace tools::config {

inline constexpr std::size_t CFG_LINE_MAX = 999;
inline constexpr std::size_t CFG_TOKEN_MAX = 50;

std::vector<std::string> cfg_lines(std::string_view text);

// True for a line that carries nothing.
bool cfg_ignored(std::string_view line);

struct CfgLine {
    std::string key;
    std::vector<std::string> values;
};
CfgLine cfg_tokens(std::string_view line);

}  // namespace tools::config
