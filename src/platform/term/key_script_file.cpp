/*
 * Reads the named script file whole and passes its text to parse_key_script, turning an errno
 * value or a parse error into one message that starts with KOLMKEYS and the path.
 */
#include "platform/term/key_script_file.h"

#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/files/whole_file.h"

namespace platform::term {

bool load_environment_script(const std::string& keys, std::string& path, std::vector<ScriptItem>& items,
                             std::string& error) {
    items.clear();
    path = keys;
    if (path.empty()) return true;
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    // If the path cannot be made absolute, the one given is kept and tried.
    if (!ec) path = abs.string();

    std::vector<std::uint8_t> bytes;
    if (int err = platform::files::read_file(path, bytes)) {
        error = "KOLMKEYS: " + path + ": " + std::strerror(err);
        return false;
    }
    ScriptError se;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parse_key_script(text, items, se)) {
        error = "KOLMKEYS: " + path + ":" + std::to_string(se.line) + ": " + se.message;
        return false;
    }
    return true;
}

}  // namespace platform::term
