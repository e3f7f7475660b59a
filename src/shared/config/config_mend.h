#pragma once
// Bringing a stored block into the ranges the programs rely on.
//
// A block comes from a file that anyone may have patched, and the configurator
// itself stores some values unchecked. Before use every field is made safe:
//   - numbers outside their range are clamped: TEMPO 6..239, COUNTDOWN parts
//     0..1000, MIXER parts 0..7, METROBEEP divisors 200..10000 (a zero divisor
//     would stop the speaker timer), SYSEXPAUSE at most 2 s, metro_channel 0..15,
//     notes 0..127, velocities 1..127;
//   - modes outside their set fall back to the shipped value: METRONOME 0..3,
//     SYNCHRO 0..4, local_mode 0..2, save_format 0..2;
//   - switches (MIDITHRU, MIDIFLASH, METROBLINK) read any non-zero value as on;
//   - unused bits are cleared: local_state keeps bits 0-4, PANIC bits 0-2, AUTO
//     bits 0-2 (bit 7 belongs to the running program);
//   - FILENAME always ends with its zero byte, each macro with its -1.
// Quirk: METRONOME 2 (silent, "on" next press gives the speaker) and SYNCHRO 4,
// which the configurator cannot write, are legal and kept.

#include "shared/config/config_block.h"
#include "shared/config/tempo_range.h"

namespace shared::config {

inline constexpr int COUNTDOWN_MAX = 1000;
inline constexpr int VOLUME_MAX = 7;
inline constexpr int DIVISOR_MIN = 200;
inline constexpr int DIVISOR_MAX = 10000;
inline constexpr std::uint32_t SYSEXPAUSE_MAX = 200000;
inline constexpr int SYNCHRO_MAX = 4;

// Mends the block in place; returns the number of fields changed.
int config_mend(ConfigBlock& block);

}  // namespace shared::config
