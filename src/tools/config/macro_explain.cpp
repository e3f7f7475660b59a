#include "tools/config/macro_explain.h"

#include "shared/config/config_block.h"
#include "shared/screen/key_names.h"
#include "tools/config/cfg_keys.h"
#include "tools/config/cfg_text.h"

namespace tools::config {
namespace {

// One key of a macro: printable characters in brackets, then the key-name
// table, then control letters; anything else prints nothing.
std::string spell_key(long code) {
    if (code >= 32 && code <= 126) return "[" + std::string(1, static_cast<char>(code)) + "] ";
    if (code >= 0 && code <= 0xFFFF) {
        const std::string_view name = shared::screen::key_name_of(static_cast<shared::screen::KeyCode>(code));
        if (!name.empty()) return std::string(name) + " ";
    }
    if (code >= 1 && code <= 26) return "^" + std::string(1, static_cast<char>(code + 64)) + " ";
    return {};
}

}  // namespace

std::string explain_line(std::string_view line) {
    if (cfg_ignored(line)) return {};
    const CfgLine tokens = cfg_tokens(line);
    std::string out;
    const int macro = cfg_macro_number(tokens.key);
    if (macro >= 0) {
        out += std::string(line) + "\n";
        out += "# macro" + std::to_string(macro) + ": ";
        bool ended = false;
        for (int w = 0; w < shared::config::MACRO_WORDS; ++w) {
            long code = 0;
            if (static_cast<std::size_t>(w) >= tokens.values.size() || !cfg_number(tokens.values[w], code)) {
                out += "Unable to read key.\n";
                ended = true;
                break;
            }
            if (code == shared::config::MACRO_END) {
                ended = true;
                break;
            }
            out += spell_key(code);
        }
        if (!ended) out += "Too many keys in this macro.\n";
    }
    out += "\n";
    if (macro < 0 && cfg_key_offset(tokens.key) == NO_KEY) out += "Unable to read key.\n";
    return out;
}

}  // namespace tools::config
