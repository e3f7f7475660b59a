/*
 * Holds two tables indexed by the same parameter number, one for name, range and screen place, one
 * for the help line. The lookups clamp the number first, so one out of range gets the nearest
 * end's entry instead of reading outside the table. The drawing code takes its columns and widths
 * from here.
 */
#include "fmedit/parameters.h"

#include <algorithm>

namespace fmedit {
namespace {

// One operator's twelve: A V E K Mu S Lv At Dc Su Rl W.
#define KOLM_OPERATOR(base)                                                                        \
    {"A", 0, 1, base, 1}, {"V", 0, 1, base + 2, 1}, {"E", 0, 1, base + 4, 1}, {"K", 0, 1, base + 6, 1}, \
        {"Mu", 0, 15, base + 8, 2}, {"S", 0, 3, base + 11, 1}, {"Lv", 0, 63, base + 13, 2},           \
        {"At", 0, 15, base + 16, 2}, {"Dc", 0, 15, base + 19, 2}, {"Su", 0, 15, base + 22, 2},         \
        {"Rl", 0, 15, base + 25, 2}, {"W", 0, 3, base + 28, 2}

// The order must match HELP and record_unpack, and the columns must match the header text in
// draw_editor. The macro's twelve entries differ between operators only by the base: Lv is
// parameter 6 in column 5 + 13 = 18 for the modulator, and 18 in column 37 + 13 = 50 for the
// carrier. An entry left out would still compile, leaving a null name at the end.
constexpr ParameterInfo TABLE[PARAMETERS] = {
    KOLM_OPERATOR(5),  // modulator: columns 5 .. 33
    KOLM_OPERATOR(37), // carrier: columns 37 .. 65
    {"F", 0, 7, 69, 1},
    {"C", 0, 1, 71, 1},
    {"V", 0, 1, 73, 1},
    {"Tr", -48, 48, 75, 3},
};
#undef KOLM_OPERATOR

// The texts as the users know them, spelling included.
constexpr const char* HELP[PARAMETERS] = {
    "M: A(0-1): amplitude modulation of 3.7Hz off/on.",
    "M: V(0-1): vibrato effect of 6.4Hz off/on.",
    "M: E(0-1): envelope generator type (sustained portion off/on).",
    "M: K(0-1): key scaling off/on. (attack and decay depends on pitch).",
    "M: Mu(0..16): freqency multiplication factor (0:x1/2, 1:x1, 2:x2 ... 15:x15).",
    "M: S(0-3): key scale level (0:0dB/oct, 1:1.5dB/oct, 2:3dB/oct, 3:6dB/oct).",
    "M: Lv(0..63): attenuation of the output volume (0:0dB, 63:-47dB).",
    "M: At(0..15): attack rate of the ADSR envelope (0:slow, 15:fast).",
    "M: Dc(0..15): decay rate of the ADSR envelope (0:slow, 15:fast).",
    "M: Su(0..15): sustain level of the ADSR envelope (0:0dB, 15:-45dB).",
    "M: Rl(0..15): release rate of the ADSR envelope (0:slow, 15:fast).",
    "M: W(0..3): wave selection (0:sine, 1:halfsine, 2:abssine, 3:quartersine).",
    "C: A(0-1): amplitude modulation of 3.7Hz off/on.",
    "C: V(0-1): vibrato effect of 6.4Hz off/on.",
    "C: E(0-1): envelope generator type (sustained portion off/on).",
    "C: K(0-1): key scaling off/on. (attack and decay depends on pitch).",
    "C: Mu(0..16): frequency multiplication factor (0:x1/2, 1:x1, 2:x2 ... 15:x15).",
    "C: S(0..3): key scale level (0:0dB/oct, 1:1.5dB/oct, 2:3dB/oct, 3:6dB/oct).",
    "C: Lv(0..63): attenuation of the output volume (0:0dB, 63:-47dB).",
    "C: At(0..15): attack rate of the ADSR envelope (0:slow, 15:fast).",
    "C: Dc(0..15): decay rate of the ADSR envelope (0:slow, 15:fast).",
    "C: Su(0..15): sustain level of the ADSR envelope (0:0dB, 15:-45dB).",
    "C: Rl(0..15): release rate of the ADSR envelope (0:slow, 15:fast).",
    "C: W(0..3): wave selection (0:sine, 1:halfsine, 2:abssine, 3:quartersine).",
    "F(0..7): feedback modulation factor (0:0, 1:PI/16, 2:PI/8, ... 7:4*PI).",
    "C(0-1): connection of modulator and carrier cells (0: serial, 1: parrallel).",
    "V(0-1): reaction to velocity (0:on,1:off).",
    "Tr(-48..48): semi-tones transpose.",
};

}  // namespace

// -1 gives the modulator's A and 99 gives Tr.
const ParameterInfo& parameter_info(int parameter) { return TABLE[std::clamp(parameter, 0, LAST_PARAMETER)]; }

int clamp_parameter(int parameter, int value) {
    const ParameterInfo& p = parameter_info(parameter);
    // Values stop at the limits and do not wrap: 60 for Tr becomes 48.
    return std::clamp(value, p.min, p.max);
}

// Clamps as parameter_info does, so both describe the same parameter.
const char* parameter_help(int parameter) { return HELP[std::clamp(parameter, 0, LAST_PARAMETER)]; }

std::string instrument_label(int instrument, int parameter) {
    // The drum pairs: the first operator's parameters (0..11) are the first drum's.
    const bool first = parameter < 12;
    // The bass drum has one name for all parameters. In the two pairs, everything from 12 up names
    // the second drum, including the shared F, C, V and Tr: at Tr (27) the hi-hat and snare record
    // reads "snare drum".
    switch (instrument) {
        case shared::fm::FM_BASS_DRUM: return "bass drum";
        case shared::fm::FM_HIHAT_SNARE: return first ? "hi-hat" : "snare drum";
        case shared::fm::FM_TOM_CYMBAL: return first ? "tom tom" : "top cymbal";
        default: return "sound " + std::to_string(instrument);
    }
}

}  // namespace fmedit
