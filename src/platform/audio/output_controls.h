#pragma once
// The card's mixer and the PC speaker. The mixer is a setting the audio thread
// reads once per block. The speaker's changes are stamped with the time base's
// clock and queued, so the renderer switches it at the matching sample: a
// metronome beep (ticks 1 to 3, under 4 ms at the fastest tempo) is shorter
// than an audio block and would otherwise be stretched to whole blocks, or
// fall between two blocks and never be heard. Written by the driver (mixer)
// and the tick routine (speaker).

#include <array>
#include <atomic>
#include <cstddef>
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

    void speaker_on(std::uint16_t divisor) override { speaker_change(divisor == 0 ? 65536u : divisor); }
    void speaker_off() override { speaker_change(0); }

    int master_level() const { return master_.load(std::memory_order_relaxed); }
    int fm_level() const { return fm_.load(std::memory_order_relaxed); }
    // The speaker's timer divisor, 0 while it is off: the latest change.
    std::uint32_t speaker_divisor() const { return speaker_.load(std::memory_order_acquire); }

    // A speaker change on its way to the audio thread.
    struct SpeakerChange {
        std::uint64_t time_us = 0;  // platform::clock::now_us() when it was made
        std::uint32_t divisor = 0;  // 0 off
    };
    // Consumer (the renderer): the oldest change not yet applied, or null; then pop.
    // Should the queue have been full, changes are missing and the renderer goes by
    // speaker_divisor() once the queue is empty.
    const SpeakerChange* speaker_front() const {
        const std::size_t tail = speaker_tail_.load(std::memory_order_relaxed);
        if (tail == speaker_head_.load(std::memory_order_acquire)) return nullptr;
        return &speaker_ring_[tail % SPEAKER_QUEUE];
    }
    void speaker_pop() { speaker_tail_.store(speaker_tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Gain of a mixer level: 0 mutes, 7 is full, 3 dB per step between.
    static double level_gain(int level);

private:
    // Producer: one writer at a time (the tick routine, or the foreground while
    // no timer task runs). The queue first, then the state the renderer falls
    // back on, so it never sees a state whose change is still to come.
    void speaker_change(std::uint32_t divisor);

    static constexpr std::size_t SPEAKER_QUEUE = 64;  // two changes a beat; a stalled renderer loses none for a while
    std::array<SpeakerChange, SPEAKER_QUEUE> speaker_ring_{};
    std::atomic<std::size_t> speaker_head_{0};
    std::atomic<std::size_t> speaker_tail_{0};
    std::atomic<std::uint8_t> master_{7};
    std::atomic<std::uint8_t> fm_{7};
    std::atomic<std::uint32_t> speaker_{0};
};

}  // namespace platform::audio
