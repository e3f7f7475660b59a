#include "shared/fm/fm_frequency.h"

#include <array>

namespace shared::fm {
namespace {

// Block 0 below the regular series. Note 3 is filled in from the semitone series
// around it: 205 is an octave below note 15 (410, block 0) and lies between 192 and 216.
constexpr std::array<int, 13> LOW_FNUMBERS{171, 181, 192, 205, 216, 229, 242, 257, 272, 288, 305, 323, 343};
// One octave, repeated in blocks 0..7 for notes 13..108.
constexpr std::array<int, 12> OCTAVE_FNUMBERS{365, 387, 410, 434, 460, 488, 517, 547, 580, 614, 651, 690};
// Above block 7's octave the F-numbers keep climbing in block 7.
constexpr std::array<int, 6> HIGH_FNUMBERS{726, 774, 820, 868, 920, 976};

}  // namespace

int fm_fnumber(int note) {
    if (note <= 12) return LOW_FNUMBERS[note];
    if (note <= 108) return OCTAVE_FNUMBERS[(note - 13) % 12];
    return HIGH_FNUMBERS[note - 109];
}

int fm_block(int note) {
    if (note <= 12) return 0;
    if (note <= 108) return (note - 13) / 12;
    return 7;
}

std::optional<FmPitch> fm_pitch(int note) {
    if (note < 0 || note >= 115) return std::nullopt;
    int f = fm_fnumber(note);
    return FmPitch{static_cast<std::uint8_t>(f & 0xFF),
                   static_cast<std::uint8_t>(fm_block(note) * 4 + (f >> 8))};
}

}  // namespace shared::fm
