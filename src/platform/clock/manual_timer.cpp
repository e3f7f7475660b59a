// The manual timer: wake-ups on demand, on the caller's thread.

#include "platform/clock/timer.h"

namespace platform::clock {

bool ManualTimer::start(TickHandler& handler) {
    handler_ = &handler;
    return true;
}

void ManualTimer::stop() { handler_ = nullptr; }

void ManualTimer::fire(int due) {
    if (handler_ == nullptr) return;
    for (int i = 0; i < due; ++i) {
        elapsed_ns_ += divisor_period_ns(divisor());
        handler_->tick();
    }
    // The handler may have stopped the timer from a hook; check again.
    if (handler_ != nullptr) handler_->step();
    wakeups_.fetch_add(1, std::memory_order_release);
}

void ManualTimer::run(int count) {
    for (int i = 0; i < count; ++i) fire(1);
}

bool ManualTimer::wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < max_wakeups; ++i) {
        if (done()) return true;
        if (!running()) return false;
        fire(1);
    }
    return done();
}

}  // namespace platform::clock
