#pragma once
// The two pieces the MidiPort hands its ring and its device over with, so that
// a real-time thread never waits for the foreground:
//
//  - WordQueue: a fixed single-producer, single-consumer queue of 32-bit words.
//    The consumer is whoever owns the resource at the time (see Owner), so the
//    role passes from thread to thread with the ownership.
//  - Owner: who may write the ring (or the device) now. A real-time writer only
//    tries to take it; finding it taken, it leaves its words queued and goes on.
//    Every owner empties the queue before it lets go and looks again after
//    (release_and_drain), so nothing queued is left behind.
//
// The queue's push and the owner's take and give are sequentially consistent on
// purpose: a writer pushes then tries to take, an owner gives then looks at the
// queue, and one of the two always sees the other.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace shared::midi {

template <std::size_t Capacity>
class WordQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");

public:
    // Producer. False when full.
    bool push(std::uint32_t word) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
        slots_[head & (Capacity - 1)] = word;
        head_.store(head + 1, std::memory_order_seq_cst);
        return true;
    }

    // Consumer: the oldest word; false when empty.
    bool pop(std::uint32_t& word) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        word = slots_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: drops every word pushed so far.
    void clear() { tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release); }

    // Either side.
    bool empty() const { return head_.load(std::memory_order_seq_cst) == tail_.load(std::memory_order_acquire); }

private:
    std::array<std::uint32_t, Capacity> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

class Owner {
public:
    // Never waits. False when someone owns it, or a waiting owner asked for it
    // (so a stream of real-time writers cannot starve the foreground).
    bool try_take() {
        if (wanted_.load(std::memory_order_seq_cst) != 0) return false;
        return !busy_.exchange(true, std::memory_order_seq_cst);
    }

    // Foreground only: sleeps until it owns it. A real-time owner holds it for
    // a few stores or one bounded device write.
    void take_waiting() {
        wanted_.fetch_add(1, std::memory_order_seq_cst);
        while (busy_.exchange(true, std::memory_order_seq_cst))
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        wanted_.fetch_sub(1, std::memory_order_seq_cst);
    }

    void give() { busy_.store(false, std::memory_order_seq_cst); }

    // Gives it up; while `pending()` says words were queued meanwhile, takes it
    // back (if it can) and has `drain()` handle them. When taking fails, the
    // new owner drains them itself.
    template <class Pending, class Drain>
    void release_and_drain(Pending pending, Drain drain) {
        for (;;) {
            give();
            if (!pending()) return;
            if (!try_take()) return;
            drain();
        }
    }

private:
    std::atomic<bool> busy_{false};
    std::atomic<int> wanted_{0};
};

}  // namespace shared::midi
