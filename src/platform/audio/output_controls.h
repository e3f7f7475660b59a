#pragma once
// The card's mixer and the PC speaker, as settings the audio thread reads once
// per block. Written by the driver (mixer) and the tick routine (speaker).

#include <atomic>
#include <cstdint>

#include "platform/audio/opl_chip.h"

namespace platform::audio {

inline constexpr double PIT_HZ = 1193182.0;  // the interval timer's input clock

class OutputControls final : public MixerPort, public Speaker {
public:
    // Mixer registers 0x02 (master) and 0x06 (FM): volume 0..7 in bits 1-3.
    void write_mixer(std::uint8_t reg, std::uint8_t value) override {
        int level = value >> 1 & 7;
        if (reg == 0x02) master_.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
        else if (reg == 0x06) fm_.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
    }

    void speaker_on(std::uint16_t divisor) override {
        speaker_.store(divisor == 0 ? 65536u : divisor, std::memory_order_relaxed);
    }
    void speaker_off() override { speaker_.store(0, std::memory_order_relaxed); }

    int master_level() const { return master_.load(std::memory_order_relaxed); }
    int fm_level() const { return fm_.load(std::memory_order_relaxed); }
    // The speaker's timer divisor, 0 while it is off.
    std::uint32_t speaker_divisor() const { return speaker_.load(std::memory_order_relaxed); }

    // Gain of a mixer level: 0 mutes, 7 is full, 3 dB per step between.
    static double level_gain(int level);

private:
    std::atomic<std::uint8_t> master_{7};
    std::atomic<std::uint8_t> fm_{7};
    std::atomic<std::uint32_t> speaker_{0};
};

}  // namespace platform::audio
