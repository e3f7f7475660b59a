#pragma once
// Sysex dump files and CMF banks as the librarian meets them.
//
// A sysex file is raw bytes; what is sent is each message from a 0xF0 through
// the next 0xF7, both included. Bytes outside messages are skipped. A file is
// checked whole before anything is sent: one without any message, or one whose
// last message never ends, is a bad sysex file, so a synth is never left
// inside a dump.
//
// A file that begins with "CTMF" is an FM instrument bank, not a dump.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace seq::files {

inline constexpr std::uint8_t SYSEX_START = 0xF0;
inline constexpr std::uint8_t SYSEX_STOP = 0xF7;

struct SysexSpan {
    std::size_t offset = 0;
    std::size_t length = 0;  // 0xF0 .. 0xF7 included
};

enum class SysexScan { ok, no_message, unfinished };

// The messages of a dump, in file order.
SysexScan scan_sysex(std::span<const std::uint8_t> bytes, std::vector<SysexSpan>& messages);

bool is_cmf_bank(std::span<const std::uint8_t> bytes);

}  // namespace seq::files
