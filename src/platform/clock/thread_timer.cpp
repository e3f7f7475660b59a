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
// Every sleep is a futex wait to an absolute deadline, which wake() ends early.
// A handler that is quiet (quiet_ticks() > 1) lets the thread sleep until the
// deadline of a later tick, and an early wake-up of that sleep runs every tick
// that fell due meanwhile and one step, as a late wake-up does. A sleep
// towards the next tick (play and disk modes, a busy idle task) that wake()
// ends runs the handler's input step instead (MIDI input is passed through at
// once, at every tempo) and sleeps on to the same deadline.
// Protocol of the early wake: the thread reads the wake word at the start of
// each wake-up and sleeps only while the word keeps that value, so a wake()
// anywhere after that read (even during the step) ends the sleep at once;
// wake() makes the futex call only while `sleeping_` says the thread sleeps
// (or is about to).
//
// Stop wakes a sleep across ticks; a one-tick sleep ends within one period
// (55 ms at divisor 0).

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

timespec to_timespec(std::int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return ts;
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

std::uint32_t* futex_word(std::atomic<std::uint32_t>& word) { return reinterpret_cast<std::uint32_t*>(&word); }

// Sleeps until the absolute CLOCK_MONOTONIC deadline while `word` still holds
// `seen`. True when a change of the word ended it early.
bool sleep_until_changed(std::atomic<std::uint32_t>& word, std::uint32_t seen, std::int64_t deadline) {
    const timespec ts = to_timespec(deadline);
    for (;;) {
        if (word.load(std::memory_order_acquire) != seen) return true;
        // FUTEX_WAIT_BITSET takes an absolute time on CLOCK_MONOTONIC.
        const long r = syscall(SYS_futex, futex_word(word), FUTEX_WAIT_BITSET_PRIVATE, seen, &ts, nullptr,
                               FUTEX_BITSET_MATCH_ANY);
        if (r != 0 && errno == ETIMEDOUT) return false;
        if (r != 0 && errno == EAGAIN) return true;
        // Woken, interrupted or spurious: look at the word and the time again.
        if (monotonic_ns() >= deadline) return word.load(std::memory_order_acquire) != seen;
    }
}

void futex_wake_one(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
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
        wake();
        thread_.join();
        running_.store(false, std::memory_order_release);
        wakeups_.fetch_add(1, std::memory_order_release);
        wakeups_.notify_all();
    }

    bool running() const override { return running_.load(std::memory_order_acquire); }

    void wake() override {
        wake_word_.fetch_add(1, std::memory_order_seq_cst);
        if (sleeping_.load(std::memory_order_seq_cst)) futex_wake_one(wake_word_);
    }

    bool wait_for(const std::function<bool()>& done) override {
        // While anybody waits, the thread wakes at every tick (it reads
        // waiters_ after raising across_, we read across_ after raising
        // waiters_: one of us sees the other).
        waiters_.fetch_add(1, std::memory_order_seq_cst);
        struct Leave {
            std::atomic<std::uint32_t>& waiters;
            ~Leave() { waiters.fetch_sub(1, std::memory_order_seq_cst); }
        } leave{waiters_};
        if (running()) {
            wake();
            for (;;) {
                const std::uint32_t seen = wakeups_.load(std::memory_order_acquire);
                if (!across_.load(std::memory_order_seq_cst) || !running()) break;
                wakeups_.wait(seen, std::memory_order_acquire);
            }
        }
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
        std::uint64_t counts = divisor_counts(divisor());  // the next tick's deadline
        std::uint32_t ahead = 0;  // quiet ticks after the next one the coming sleep spans
        std::uint32_t seen = wake_word_.load(std::memory_order_seq_cst);
        while (!stop_.load(std::memory_order_acquire)) {
            const std::int64_t deadline =
                anchor + pit_counts_ns(counts + std::uint64_t{ahead} * divisor_counts(divisor()));
            sleeping_.store(true, std::memory_order_seq_cst);
            const bool woken = sleep_until_changed(wake_word_, seen, deadline);
            sleeping_.store(false, std::memory_order_seq_cst);
            seen = wake_word_.load(std::memory_order_seq_cst);
            if (stop_.load(std::memory_order_acquire)) break;
            const std::int64_t now = monotonic_ns();
            // Woken before the next tick's deadline out of a one-tick sleep:
            // the input step, then the same deadline again.
            if (woken && ahead == 0 && now < deadline) {
                handler_->input_step();
                wakeups_.fetch_add(1, std::memory_order_release);
                wakeups_.notify_all();
                continue;
            }
            // A one-tick sleep that input cut short at or after its deadline
            // runs that tick too: its lateness counts. Across quiet ticks an
            // early wake-up's distance to the deadline means nothing.
            if (LatenessProbe probe = probe_.load(std::memory_order_acquire); probe && (!woken || ahead == 0))
                probe(probe_context_, now - deadline);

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
            // Quiet ticks slept across on purpose are not late.
            const int planned = static_cast<int>(ahead) + 1;
            if (due > planned)
                late_ticks_.fetch_add(static_cast<std::uint64_t>(due - planned), std::memory_order_relaxed);
            for (int i = 0; i < due; ++i) handler_->tick();
            handler_->step();
            ahead = quiet_ahead();
            wakeups_.fetch_add(1, std::memory_order_release);
            wakeups_.notify_all();
        }
        across_.store(false, std::memory_order_seq_cst);
    }

    // How many ticks beyond the next one the coming sleep may span; raises
    // across_ when that is any. Never while the foreground waits.
    std::uint32_t quiet_ahead() {
        if (waiters_.load(std::memory_order_seq_cst) != 0) {
            across_.store(false, std::memory_order_seq_cst);
            return 0;
        }
        const std::uint32_t quiet = std::clamp<std::uint32_t>(handler_->quiet_ticks(), 1, MAX_QUIET_TICKS);
        if (quiet == 1) {
            across_.store(false, std::memory_order_seq_cst);
            return 0;
        }
        across_.store(true, std::memory_order_seq_cst);
        if (waiters_.load(std::memory_order_seq_cst) != 0) {
            across_.store(false, std::memory_order_seq_cst);
            return 0;
        }
        return quiet - 1;
    }

    TickHandler* handler_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> wake_word_{0};  // bumped by wake(); the futex word
    std::atomic<bool> across_{false};          // the coming or current sleep spans quiet ticks
    std::atomic<bool> sleeping_{false};        // the thread sleeps (or is about to): wake() must call the futex
    std::atomic<std::uint32_t> waiters_{0};    // foreground threads inside wait_for()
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
