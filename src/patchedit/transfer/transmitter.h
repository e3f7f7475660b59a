#pragma once
// Turning a message's items into bytes.
//
// Items are taken in order: values are emitted as one byte (their low 8
// bits), or through i() as two 7-bit bytes (low first) and I() as two
// bytes (low first). "{c" ... "}c" wraps a Roland-style checksum: the bytes
// sent in between are summed and 128 - (sum AND 127) is emitted (0 for a
// sum that is a multiple of 128). "{e" "{k" "{r" open an encoding of the
// following bytes:
//   e  each byte as two 7-bit bytes, low 7 bits then bit 7
//   k  groups of 7: a header byte holding the 7 top bits, then the 7 bytes' low 7 bits
//   r  groups of 7 packed into 8 7-bit bytes, each byte's bits shifted in after the last
// and "}e" "}k" "}r" flush a partial group and close it. P(n) pauses n clock ticks while
// bytes go to MIDI OUT; z() emits nothing.
//
// An error ends the message (what was emitted stays sent): a checksum
// opened twice or closed unopened (-7), an evaluation error (its code), or
// messages nested deeper than MESSAGE_MAX_DEPTH (-1).

#include "patchedit/lang/calculator.h"
#include "patchedit/transfer/byte_sink.h"
#include "patchedit/transfer/tick_clock.h"

namespace patchedit::transfer {

inline constexpr int MESSAGE_MAX_DEPTH = 16;
inline constexpr int SEND_BAD_CHECKSUM = -7;

class Transmitter {
public:
    Transmitter(lang::Calculator& calc, ByteSink& sink, TickClock& clock) : calc_(calc), sink_(sink), clock_(clock) {}

    // Sends a message element; 1 or a negative status.
    int send_message(lang::Index message);

private:
    int items(lang::Index list, int depth);
    int item(lang::Index node, int depth);
    int emit_array(const lang::Node& n, int width, int depth);
    void value(lang::Value v, int width);
    void byte(std::uint8_t b);  // through the open encoding
    void out(std::uint8_t b);   // to the sink, summed while a checksum is open
    void flush_encoding();

    lang::Calculator& calc_;
    ByteSink& sink_;
    TickClock& clock_;
    bool checksum_open_ = false;
    unsigned sum_ = 0;
    char encoding_ = 0;
    int group_ = 0;
    std::uint8_t carry_ = 0;  // r: the carry; k: the header
    std::uint8_t held_[7] = {};
};

}  // namespace patchedit::transfer
