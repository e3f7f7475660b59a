/*
 * Helpers for sinks that run their own audio thread: starting and joining it, sleeping until a
 * time base moment, and asking for real-time scheduling.
 */
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio_sink.h"
#include "platform/clock/time_base.h"

namespace platform::audio {

std::string ThreadedSink::start(OplRenderer& renderer) {
    // Set before the thread exists, so run() cannot find it still false. The renderer is captured
    // by reference and must outlive the thread.
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this, &renderer] { run(renderer); });
    return {};
}

void ThreadedSink::stop() {
    running_.store(false, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

void sleep_until_us(std::uint64_t t_us) {
    std::uint64_t now = platform::clock::now_us();
    if (now < t_us) std::this_thread::sleep_for(std::chrono::microseconds(t_us - now));
}

void raise_audio_priority() {
    sched_param param{};
    param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 10);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // refused without the right: fine
}

}  // namespace platform::audio
