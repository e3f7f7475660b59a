// Any byte stream handed to a message-carrying MIDI device comes out as well-formed
// messages: a status byte first (or a dump's continuation piece), data bytes
// below 0x80, the length the status byte demands.
#include <cstddef>
#include <cstdint>

#include "platform/midi/message_parser.h"

namespace {

std::size_t expected_length(std::uint8_t status) {
    if (status >= 0xF8 || status == 0xF6) return 1;
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t max_sysex = 2 + data[0] % 64;
    platform::midi::MessageParser parser(max_sysex);
    bool in_dump = false;
    parser.feed(data + 1, size - 1, [&](const std::uint8_t* m, std::size_t n) {
        if (n == 0) __builtin_trap();
        if (n == 1 && m[0] >= 0xF8) return;  // real-time, may come inside a dump
        const bool starts_dump = m[0] == 0xF0;
        if (!starts_dump && !in_dump && (m[0] < 0x80 || n != expected_length(m[0]))) __builtin_trap();
        if (starts_dump || in_dump) {
            if (n > max_sysex + 1) __builtin_trap();
            in_dump = m[n - 1] != 0xF7;
        }
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (m[i] >= 0x80) __builtin_trap();
    });
    return 0;
}
