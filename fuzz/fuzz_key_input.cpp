// Terminal bytes and key scripts: any input decodes to key codes, never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/term/key_decoder.h"
#include "platform/term/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::term::KeyDecoder d;
    // Split the input at every 7th byte, with time passing between reads.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        d.feed(bytes.substr(at, 7), static_cast<std::int64_t>(at) * 3);
        d.expire(static_cast<std::int64_t>(at) * 3);
        while (d.has_key()) d.pop_key();
    }
    d.flush();
    while (d.has_key()) d.pop_key();
    std::vector<platform::term::ScriptItem> items;
    platform::term::ScriptError error;
    platform::term::parse_key_script(bytes, items, error);
    return 0;
}
