#include "tools/config/cfg_text.h"

namespace tools::config {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string cut_token(std::string_view t) { return std::string(t.substr(0, CFG_TOKEN_MAX)); }

}  // namespace

std::vector<std::string> cfg_lines(std::string_view text) {
    if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line.substr(0, CFG_LINE_MAX));
        at = end + 1;
    }
    return lines;
}

bool cfg_ignored(std::string_view line) { return line.empty() || line[0] == '#' || line[0] == ' '; }

CfgLine cfg_tokens(std::string_view line) {
    CfgLine out;
    std::size_t i = 0;
    while (i < line.size() && !blank(line[i])) ++i;
    out.key = cut_token(line.substr(0, i));
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) out.values.push_back(cut_token(line.substr(start, i - start)));
    }
    return out;
}

}  // namespace tools::config
