#pragma once
// Timer rates of the clock modes.
//
// The timer counts a 1193182 Hz input clock; a divisor d gives one tick every
// d / 1193182 s. Each tick adds an increment to the elapsed-time counter (units
// of 10 us, 100000 per second) that matches its rate, so the counter keeps
// real time through every rate change:
//
//   mode      divisor             increment            ticks per second
//   idle      3276                274                  364.2
//   disk      0 (65536)           5493                 18.2
//   play      372868 / tempo      31250 / tempo        3.2 x tempo (192 per beat)

#include <cstdint>

#include "seq/song/cell.h"

namespace seq::clock {

enum class ClockMode : std::uint8_t { idle = 0, play = 1, disk = 2, stopped = 0xFF };

inline constexpr std::uint32_t IDLE_DIVISOR = 3276;
inline constexpr std::uint32_t IDLE_INCREMENT = 274;
inline constexpr std::uint32_t DISK_DIVISOR = 0;  // 65536: the standard 18.2 Hz
inline constexpr std::uint32_t DISK_INCREMENT = 5493;
inline constexpr int IDLE_DIVIDER = 20;  // idle ticks per call of the 18.2 Hz hook

using song::TEMPO_MAX;
using song::TEMPO_MIN;

inline constexpr std::uint32_t UNITS_PER_SECOND = 100000;
inline constexpr std::uint32_t QUARTER_SECOND = 25000;

struct TempoRate {
    std::uint32_t divisor = 0;
    std::uint32_t increment = 0;
    friend constexpr bool operator==(const TempoRate&, const TempoRate&) = default;
};

constexpr int clamp_tempo(int tempo) {
    return tempo < TEMPO_MIN ? TEMPO_MIN : tempo > TEMPO_MAX ? TEMPO_MAX : tempo;
}

// Divisor and increment of a tempo. The tempo is clamped to 6..239 first: a
// tempo cell of 0 (files are not checked) would divide by zero, and one below 6
// gives a divisor beyond the timer's 16 bits.
constexpr TempoRate tempo_rate(int tempo) {
    const int t = clamp_tempo(tempo);
    return {static_cast<std::uint32_t>(372868 / t), static_cast<std::uint32_t>(31250 / t)};
}

}  // namespace seq::clock
