#pragma once
// The emulated chip's front: each register write is stamped with the time
// base's clock and queued for the audio thread, which applies it at its sample.

#include <atomic>
#include <cstdint>

#include "platform/audio/opl_chip.h"
#include "platform/audio/write_queue.h"

namespace platform::audio {

class EmulatedChip final : public OplChip {
public:
    explicit EmulatedChip(WriteQueue& queue) : queue_(queue) {}

    // Stamps and queues. Should the audio thread stall until the ring is full,
    // the writer waits up to 20 ms in short sleeps, then drops the write (and
    // drops without waiting until the queue takes writes again).
    void write(std::uint8_t reg, std::uint8_t value) override;

    // Writes dropped because the audio thread did not drain the queue.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    WriteQueue& queue_;
    std::atomic<std::uint64_t> dropped_{0};
    bool stalled_ = false;  // the writer's own
};

}  // namespace platform::audio
