#pragma once
// The OPL2's registers by what they hold, so the driver never writes a bare
// address. Operator registers are addressed by the operator's slot (0..21,
// with gaps: a voice's modulator sits at its slot, its carrier CARRIER slots
// above); voice registers by the voice, 0..8.

#include <cstdint>

namespace shared::fm::opl {

// --- chip-wide ---
inline constexpr std::uint8_t TEST = 0x01;         // bit 5: waveform select enable
inline constexpr std::uint8_t WAVE_SELECT = 0x20;  // TEST's bit 5
inline constexpr std::uint8_t TIMER_1 = 0x02;
inline constexpr std::uint8_t TIMER_2 = 0x03;
inline constexpr std::uint8_t TIMER_CONTROL = 0x04;
inline constexpr std::uint8_t NOTE_SELECT = 0x08;  // composite sine mode and keyboard split
// Bits 7-6 tremolo and vibrato depth, bit 5 rhythm mode, bits 4-0 the drums
// keyed on: bass drum, snare, tom, cymbal, hi-hat.
inline constexpr std::uint8_t RHYTHM = 0xBD;
inline constexpr std::uint8_t DEEP_TREMOLO_VIBRATO = 0xC0;
inline constexpr std::uint8_t RHYTHM_MODE = 0x20;
inline constexpr std::uint8_t BASS_DRUM = 0x10, SNARE = 0x08, TOM = 0x04, CYMBAL = 0x02, HIHAT = 0x01;

// --- per operator slot ---
inline constexpr int CARRIER = 3;
// Tremolo, vibrato, sustaining envelope, key-scale rate, frequency multiple.
constexpr std::uint8_t tremolo_vibrato_sustain_ksr_multiple(int slot) { return static_cast<std::uint8_t>(0x20 + slot); }
// Bits 7-6 key-scale level, bits 5-0 attenuation.
constexpr std::uint8_t ksl_level(int slot) { return static_cast<std::uint8_t>(0x40 + slot); }
inline constexpr std::uint8_t KSL_BITS = 0xC0;
inline constexpr std::uint8_t LEVEL_BITS = 0x3F;
constexpr std::uint8_t attack_decay(int slot) { return static_cast<std::uint8_t>(0x60 + slot); }
constexpr std::uint8_t sustain_release(int slot) { return static_cast<std::uint8_t>(0x80 + slot); }
constexpr std::uint8_t waveform(int slot) { return static_cast<std::uint8_t>(0xE0 + slot); }

// --- per voice ---
constexpr std::uint8_t fnumber_low(int voice) { return static_cast<std::uint8_t>(0xA0 + voice); }
// Bit 5 key on, bits 4-2 block (octave), bits 1-0 the F-number's high bits.
constexpr std::uint8_t key_block_fnumber_high(int voice) { return static_cast<std::uint8_t>(0xB0 + voice); }
inline constexpr std::uint8_t KEY_ON = 0x20;
// Bits 3-1 modulator feedback, bit 0 connection (1: both operators heard).
constexpr std::uint8_t feedback_connection(int voice) { return static_cast<std::uint8_t>(0xC0 + voice); }

// --- the card's mixer chip ---
inline constexpr std::uint8_t MIXER_MASTER = 0x02;  // volume in bits 1-3 of each nibble
inline constexpr std::uint8_t MIXER_FM = 0x06;

}  // namespace shared::fm::opl
