// The sysex dump scanner on arbitrary bytes: the messages it finds lie in the
// data, in order, each from a 0xF0 to the first 0xF7 after it, and what it
// calls a bad file sends nothing.
#include <cstdint>
#include <cstdlib>

#include "seq/files/sysex_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace seq::files;
    std::vector<SysexSpan> messages;
    const SysexScan r = scan_sysex({data, size}, messages);
    std::size_t end = 0;
    for (const SysexSpan& m : messages) {
        if (m.offset < end || m.length < 2 || m.offset + m.length > size) std::abort();
        if (data[m.offset] != SYSEX_START || data[m.offset + m.length - 1] != SYSEX_STOP) std::abort();
        for (std::size_t i = m.offset + 1; i + 1 < m.offset + m.length; ++i)
            if (data[i] == SYSEX_STOP) std::abort();
        end = m.offset + m.length;
    }
    if (r == SysexScan::no_message && !messages.empty()) std::abort();
    if (r == SysexScan::ok && messages.empty()) std::abort();
    return 0;
}
