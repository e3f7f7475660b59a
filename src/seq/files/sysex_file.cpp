/*
 * Finds the sysex messages in a dump as offset and length pairs into the caller's bytes, copying
 * nothing, and tells an instrument bank by its first four bytes.
 */
#include "seq/files/sysex_file.h"

#include <cstring>

namespace seq::files {

SysexScan scan_sysex(std::span<const std::uint8_t> bytes, std::vector<SysexSpan>& messages) {
    messages.clear();
    std::size_t start = 0;
    bool inside = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A 0xF0 inside an open message is kept as content: F0 01 F0 F7 gives one span, offset 0,
        // length 4.
        if (!inside && bytes[i] == SYSEX_START) {
            inside = true;
            start = i;
        } else if (inside && bytes[i] == SYSEX_STOP) {
            messages.push_back({start, i - start + 1});
            inside = false;
        }
    }
    if (inside) return SysexScan::unfinished;
    return messages.empty() ? SysexScan::no_message : SysexScan::ok;
}

bool is_cmf_bank(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "CTMF", 4) == 0;
}

}  // namespace seq::files
