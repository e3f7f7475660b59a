// The text-file reader of the notes' templates and the help file on arbitrary
// bytes: whole lines of at most 78 characters, nothing after a Ctrl+Z.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "seq/files/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool open = false;
    const auto lines = seq::files::text_lines(bytes, &open);
    std::size_t total = 0;
    for (const std::string& l : lines) {
        if (l.size() > static_cast<std::size_t>(seq::files::TEXT_LINE_MAX)) std::abort();
        if (l.find('\n') != std::string::npos || l.find('\x1A') != std::string::npos) std::abort();
        total += l.size();
    }
    if (total > size) std::abort();
    return 0;
}
