#pragma once
// Block and F-number of each MIDI note the OPL2 can play (notes 0..114).
//
//  A0-A8  ffffffff  F-number bits 0-7
//  B0-B8  --kbbbff  k key-on, bbb block (octave), ff F-number bits 8-9
//
// The pitch is F-number * 49716 Hz / 2^(20 - block).

#include <cstdint>
#include <optional>

namespace shared::fm {

struct FmPitch {
    std::uint8_t low;   // register 0xA0+v
    std::uint8_t high;  // register 0xB0+v without key-on: block*4 + F-number bits 8-9
};

// The table entry of a note; nothing for notes outside 0..114 (no sound).
std::optional<FmPitch> fm_pitch(int note);

// F-number and block of a note, for tests and tools (note must be 0..114).
int fm_fnumber(int note);
int fm_block(int note);

}  // namespace shared::fm
