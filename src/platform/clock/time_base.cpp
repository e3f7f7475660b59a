/*
 * Gives the time through an atomically swapped function pointer, with a steady clock as the
 * default and the fallback for null.
 */
#include "platform/clock/time_base.h"

#include <atomic>
#include <chrono>

namespace platform::clock {
namespace {

std::uint64_t steady_us() {
    using namespace std::chrono;
    // Set once, at the first steady reading, which is therefore about 0.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now() - start).count());
}

std::atomic<TimeSourceFn> source{&steady_us};

}  // namespace

std::uint64_t now_us() { return source.load(std::memory_order_acquire)(); }

void set_time_source(TimeSourceFn fn) { source.store(fn ? fn : &steady_us, std::memory_order_release); }

}  // namespace platform::clock
