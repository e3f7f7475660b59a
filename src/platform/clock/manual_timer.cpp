// The manual timer: wake-ups on demand, on the caller's thread.

#include "platform/clock/time_base.h"
#include "platform/clock/timer.h"

namespace platform::clock {

namespace {
// The time source is a plain function without a context argument, so the timer it reads has to be
// kept here.
std::atomic<const ManualTimer*> time_base_timer{nullptr};
std::uint64_t manual_now_us() {
    const ManualTimer* t = time_base_timer.load(std::memory_order_acquire);
    return t ? static_cast<std::uint64_t>(t->elapsed_ns() / 1000) : 0;
}
}  // namespace

ManualTimer::~ManualTimer() { use_as_time_base(false); }

void ManualTimer::use_as_time_base(bool on) {
    if (on) {
        // Stored before the source is installed, so the first reading already finds this timer.
        time_base_timer.store(this, std::memory_order_release);
        set_time_source(&manual_now_us);
    } else {
        const ManualTimer* self = this;
        // Only the timer now registered withdraws the source; destroying another one leaves it in
        // place. A failed exchange overwrites self, hence the local copy.
        if (time_base_timer.compare_exchange_strong(self, nullptr)) set_time_source(nullptr);
    }
}

bool ManualTimer::start(TickHandler& handler) {
    handler_ = &handler;
    return true;
}

void ManualTimer::stop() { handler_ = nullptr; }

void ManualTimer::fire(int due) {
    if (handler_ == nullptr) return;
    for (int i = 0; i < due; ++i) {
        // The divisor is read afresh for each tick, so a change made in tick() counts from the
        // next one. Three due ticks still get a single step().
        counts_.fetch_add(divisor_counts(divisor()), std::memory_order_acq_rel);
        handler_->tick();
    }
    // The handler may have stopped the timer from a hook; check again.
    if (handler_ != nullptr) {
        handler_->step();
        last_quiet_ticks_ = handler_->quiet_ticks();
    }
    wakeups_.fetch_add(1, std::memory_order_release);
}

void ManualTimer::run(int count) {
    for (int i = 0; i < count; ++i) fire(1);
}

void ManualTimer::fire_input() {
    if (handler_) handler_->input_step();
}

bool ManualTimer::wait_for(const std::function<bool()>& done) {
    // Bounded, so a condition that never comes true cannot hang the caller. The check after the
    // loop covers the last wake-up.
    for (int i = 0; i < max_wakeups; ++i) {
        if (done()) return true;
        if (!running()) return false;
        fire(1);
    }
    return done();
}

}  // namespace platform::clock
