#pragma once
// The 13-byte OPL2 instrument record and the 131-record bank.
//
//  byte  register         bits
//   0    0x20 modulator   7 tremolo A | 6 vibrato V | 5 sustained envelope E | 4 key-scaled rate K | 0-3 multiplier Mu
//   1    0x23 carrier     the same
//   2    0x40 modulator   6-7 key-scale level S | 0-5 attenuation Lv
//   3    0x43 carrier     the same
//   4    0x60 modulator   4-7 attack At | 0-3 decay Dc
//   5    0x63 carrier     the same
//   6    0x80 modulator   4-7 sustain level Su | 0-3 release Rl
//   7    0x83 carrier     the same
//   8    0xE0 modulator   0-1 waveform W
//   9    0xE3 carrier     the same
//  10    0xC0             1-3 feedback F | 0 connection C (0 serial/FM, 1 parallel/additive)
//  11    -                0 velocity off V (the note's velocity leaves the level alone)
//  12    -                transposition Tr in semitones, -48..48; bytes 64..255 read as value - 256

#include <array>
#include <cstdint>

namespace shared::fm {

inline constexpr int FM_RECORD_SIZE = 13;
inline constexpr int FM_PROGRAMS = 128;
inline constexpr int FM_BANK_SIZE = 131;
inline constexpr int FM_BASS_DRUM = 128;      // voice 6, an ordinary two-operator instrument
inline constexpr int FM_HIHAT_SNARE = 129;    // voice 7: operator 1 hi-hat, operator 2 snare
inline constexpr int FM_TOM_CYMBAL = 130;     // voice 8: operator 1 tom, operator 2 cymbal

struct FmInstrument {
    std::array<std::uint8_t, FM_RECORD_SIZE> bytes{};

    bool parallel() const { return bytes[10] & 1; }
    bool velocity_off() const { return bytes[11] & 1; }
    int transposition() const { return bytes[12] >= 64 ? bytes[12] - 256 : bytes[12]; }
    bool operator==(const FmInstrument&) const = default;
};
static_assert(sizeof(FmInstrument) == FM_RECORD_SIZE);

using FmBank = std::array<FmInstrument, FM_BANK_SIZE>;

// The 28 parameters of a record, in the editor's order:
// M: A V E K Mu S Lv At Dc Su Rl W, C: A V E K Mu S Lv At Dc Su Rl W, then F C V Tr.
inline constexpr int FM_PARAMETERS = 28;
using FmParameters = std::array<int, FM_PARAMETERS>;

FmParameters record_unpack(const FmInstrument& record);
// Inverse of record_unpack; each field is masked to its width, Tr stored as a byte.
FmInstrument record_pack(const FmParameters& parameters);

}  // namespace shared::fm
