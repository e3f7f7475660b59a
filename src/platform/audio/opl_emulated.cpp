#include "platform/audio/opl_emulated.h"

#include <chrono>
#include <thread>

#include "platform/clock/time_base.h"

namespace platform::audio {

void EmulatedChip::write(std::uint8_t reg, std::uint8_t value) {
    StampedWrite w{platform::clock::now_us(), reg, value};
    if (queue_.push(w)) {
        stalled_ = false;
        return;
    }
    if (!stalled_) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (queue_.push(w)) return;
        }
    }
    // Waited once in vain: the audio thread is gone, so further writes do not wait.
    stalled_ = true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform::audio
