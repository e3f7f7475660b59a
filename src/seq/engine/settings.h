#pragma once
// The settings the timer thread reads while the user changes them.
//
// They start as a copy of the ConfigBlock fields and are changed at run time by
// the commands that toggle them (metronome, thru, synchro, ...). The foreground
// is the only writer; the tasks read them at every use, so a change takes effect
// at the next tick. Nothing here reaches the stored block.

#include <atomic>
#include <cstdint>

#include "shared/config/config_block.h"

namespace seq::engine {

// METRONOME modes (bit 0 = on).
inline constexpr std::uint8_t METRO_OFF = 0;
inline constexpr std::uint8_t METRO_SPEAKER = 1;
inline constexpr std::uint8_t METRO_MIDI = 3;

struct RealtimeSettings {
    std::atomic<std::uint8_t> metronome{0};       // METRONOME
    std::atomic<std::uint16_t> beat_divisor{9000};  // METROBEEP
    std::atomic<std::uint16_t> bar_divisor{1000};
    std::atomic<std::uint8_t> metro_bank{0};      // METROMIDI
    std::atomic<std::uint8_t> metro_channel{15};
    std::atomic<std::uint8_t> bar_note{37};
    std::atomic<std::uint8_t> bar_velocity{127};
    std::atomic<std::uint8_t> beat_note{37};
    std::atomic<std::uint8_t> beat_velocity{80};
    std::atomic<std::uint8_t> midithru{1};        // MIDITHRU
    std::atomic<std::uint8_t> synchro{0};         // SYNCHRO 0..4
    std::atomic<std::uint8_t> zap{0xE0};          // ZAP
    std::atomic<std::uint8_t> panic{0x06};        // PANIC bits
    std::atomic<std::uint8_t> local_state{0x1E};  // LOCALCTRL state byte
    std::atomic<std::uint8_t> beats_per_measure{4};

    void load(const shared::config::ConfigBlock& config);

    bool metronome_on() const { return metronome.load(std::memory_order_relaxed) & 1; }
    bool metronome_midi() const { return metronome.load(std::memory_order_relaxed) == METRO_MIDI; }
    bool thru_on() const { return midithru.load(std::memory_order_relaxed) != 0; }
    // The ZAP note, or -1 when keystart is off.
    int zap_note() const {
        std::uint8_t z = zap.load(std::memory_order_relaxed);
        return (z & shared::config::ZAP_OFF) ? -1 : (z & shared::config::ZAP_NOTE_MASK);
    }
};

}  // namespace seq::engine
