// The timer thread: absolute deadlines on CLOCK_MONOTONIC, so the schedule never
// drifts, whatever each wake-up costs.
//
// Each deadline is the previous one plus the period of the divisor in force
// when it is computed; a divisor change therefore takes effect from the next
// deadline. Deadlines are kept as timer-clock counts since an anchor, so the
// fractions of a nanosecond in each period add up instead of being lost.
// A wake-up that finds several deadlines passed runs one tick for each and
// then one step. A wake-up more than STALL_NS late (the process was
// stopped, the machine suspended) runs one tick and starts the schedule afresh
// from now, instead of bursting minutes of ticks.
//
// Stop is seen at the next wake-up, at most one period (55 ms at divisor 0)
// after it is asked for.

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <thread>

#include "platform/clock/timer.h"

namespace platform::clock {

namespace {

std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_until_ns(std::int64_t deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Real-time priority when the system grants it; otherwise the smallest timer
// slack, so an ordinary thread still wakes within microseconds.
bool raise_priority() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 40;
    if (param.sched_priority > sched_get_priority_max(SCHED_FIFO)) param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace

class ThreadTimer final : public Timer {
public:
    ~ThreadTimer() override { stop(); }

    bool start(TickHandler& handler) override {
        if (thread_.joinable()) return true;
        handler_ = &handler;
        stop_.store(false, std::memory_order_relaxed);
        running_.store(true, std::memory_order_release);
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void stop() override {
        if (!thread_.joinable()) return;
        stop_.store(true, std::memory_order_release);
        thread_.join();
        running_.store(false, std::memory_order_release);
        wakeups_.fetch_add(1, std::memory_order_release);
        wakeups_.notify_all();
    }

    bool running() const override { return running_.load(std::memory_order_acquire); }

    bool wait_for(const std::function<bool()>& done) override {
        for (;;) {
            const std::uint32_t seen = wakeups_.load(std::memory_order_acquire);
            if (done()) return true;
            if (!running()) return false;
            wakeups_.wait(seen, std::memory_order_acquire);
        }
    }

    TimerStats stats() const {
        return {realtime_.load(std::memory_order_relaxed), late_ticks_.load(std::memory_order_relaxed),
                reanchors_.load(std::memory_order_relaxed)};
    }

    void set_probe(LatenessProbe probe, void* context) {
        probe_context_ = context;
        probe_.store(probe, std::memory_order_release);
    }

private:
    void run() {
        realtime_.store(raise_priority(), std::memory_order_relaxed);
        std::int64_t anchor = monotonic_ns();
        std::uint64_t counts = divisor_counts(divisor());
        while (!stop_.load(std::memory_order_acquire)) {
            const std::int64_t deadline = anchor + pit_counts_ns(counts);
            sleep_until_ns(deadline);
            if (stop_.load(std::memory_order_acquire)) break;
            const std::int64_t now = monotonic_ns();
            if (LatenessProbe probe = probe_.load(std::memory_order_acquire)) probe(probe_context_, now - deadline);

            int due = 0;
            if (now - deadline > STALL_NS) {
                due = 1;
                anchor = now;
                counts = divisor_counts(divisor());
                reanchors_.fetch_add(1, std::memory_order_relaxed);
            } else {
                while (anchor + pit_counts_ns(counts) <= now) {
                    ++due;
                    counts += divisor_counts(divisor());
                }
            }
            if (due > 1) late_ticks_.fetch_add(static_cast<std::uint64_t>(due - 1), std::memory_order_relaxed);
            for (int i = 0; i < due; ++i) handler_->tick();
            handler_->step();
            wakeups_.fetch_add(1, std::memory_order_release);
            wakeups_.notify_all();
        }
    }

    TickHandler* handler_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> realtime_{false};
    std::atomic<std::uint64_t> late_ticks_{0};
    std::atomic<std::uint64_t> reanchors_{0};
    std::atomic<LatenessProbe> probe_{nullptr};
    void* probe_context_ = nullptr;
};

std::unique_ptr<Timer> make_thread_timer() { return std::make_unique<ThreadTimer>(); }

TimerStats timer_stats(const Timer& timer) {
    if (auto* t = dynamic_cast<const ThreadTimer*>(&timer)) return t->stats();
    return {};
}

void set_lateness_probe(Timer& timer, LatenessProbe probe, void* context) {
    if (auto* t = dynamic_cast<ThreadTimer*>(&timer)) t->set_probe(probe, context);
}

}  // namespace platform::clock
