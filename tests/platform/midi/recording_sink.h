#pragma once
// An InputSink for tests: keeps every byte and lets the test wait for them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/midi/midi_device.h"

namespace kolm_test {

class RecordingSink final : public platform::midi::InputSink {
public:
    void on_midi_byte(std::uint8_t byte) override {
        std::lock_guard lock(mutex_);
        bytes_.push_back(byte);
        changed_.notify_all();
    }

    // Waits until at least `count` bytes have arrived; returns what is there.
    std::vector<std::uint8_t> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return bytes_.size() >= count; });
        return bytes_;
    }

    std::vector<std::uint8_t> bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        bytes_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> bytes_;
};

using Bytes = std::vector<std::uint8_t>;

}  // namespace kolm_test
