#pragma once
// Stamped register writes on their way from the driver to the audio thread.
//
// A lock-free single-producer, single-consumer ring: the producer is whoever
// calls the FM driver (the timer thread; the foreground only while no timer
// task runs, so never both at once), the consumer the audio thread. Neither
// side ever waits for the other inside push or pop.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::audio {

struct StampedWrite {
    std::uint64_t time_us;  // platform::clock::now_us() when the driver wrote it
    std::uint8_t reg;
    std::uint8_t value;
};

class WriteQueue {
public:
    static constexpr std::size_t CAPACITY = 1 << 15;  // far above any burst (a full reset is ~130 writes)

    // Producer. False when full (the consumer has stalled).
    bool push(const StampedWrite& w) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t tail = tail_.load(std::memory_order_acquire);
        if (head - tail == CAPACITY) return false;
        ring_[head & (CAPACITY - 1)] = w;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest write, or null when empty; pop() removes it.
    const StampedWrite* front() const {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return nullptr;
        return &ring_[tail & (CAPACITY - 1)];
    }
    void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool empty() const { return front() == nullptr; }

private:
    std::array<StampedWrite, CAPACITY> ring_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace platform::audio
