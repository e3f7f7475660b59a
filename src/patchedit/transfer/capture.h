#pragma once
// Capturing system-exclusive data and decoding it into a buffer.
//
// A capture takes the bytes S..E (0 = the F0 byte) of each of K messages,
// starting with the N-th system-exclusive message (N = 1: the first); with
// K <= 0 one window S..E of the whole stream from that message on. Real-time
// bytes (F8..FF) inside are skipped. Decoding turns the captured segments
// into words by the transfer's decode letter (e: 7-bit pairs, k: a header
// byte per 7, r: 8 bytes packing 7, anything else: one byte per word).

#include <cstdint>
#include <optional>
#include <vector>

#include "patchedit/lang/description.h"

namespace patchedit::transfer {

class Capture {
public:
    // nullopt (the caller says "Memory problem!") when the area does not fit
    // `limit` bytes: its size is computed in 64 bits, never wrapped.
    static std::optional<Capture> prepare(int first_sysex, int count, int first_byte, int last_byte,
                                          std::uint64_t limit);

    // One received byte; true once the capture is complete.
    bool step(std::uint8_t b);
    bool complete() const { return complete_; }
    const std::vector<std::uint8_t>& area() const { return area_; }
    std::size_t segment() const { return segment_; }
    // Whether a file that ended here gave everything asked for.
    bool whole_at_end() const;

private:
    long counter_ = 0;
    long index_ = 0;
    int k_ = 0;
    long s_ = 0, e_ = 0;
    std::size_t segment_ = 0;
    std::vector<std::uint8_t> area_;
    bool complete_ = false;
};

// Decodes captured bytes into at most words.size() words of the buffer.
void decode_capture(const std::vector<std::uint8_t>& area, std::size_t segment, char letter,
                    std::vector<lang::Value>& words);

}  // namespace patchedit::transfer
