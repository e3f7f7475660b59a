#pragma once
// The sequencer's interval timer: what the PC's timer channel 0 was.
//
// A timer calls its handler at a period set as a divisor of the old timer input
// clock (PIT_HZ): period = divisor / 1193182 s, divisor 0 meaning 65536 (18.2 Hz).
// Each wake-up runs the handler's tick() once per tick that is due and then one
// step(), just as timer interrupts arriving while the timer task still worked
// advanced the clock without resuming the task. So the song position never
// drifts from real time when the thread wakes late.
//
// Two implementations behind one interface:
//   make_thread_timer()  a thread sleeping to absolute deadlines (no drift);
//   ManualTimer          driven by hand, for unit tests.
//
// A handler with nothing to do for a while may let the timer sleep across
// several ticks (quiet_ticks()); the ticks still run, each one, when the timer
// wakes. Whoever hands the handler work meanwhile calls wake(), and a
// foreground wait_for() wakes the timer and keeps it at one wake-up per tick
// while it waits, so no request waits longer than it would at the full rate.
//
// Threads: the handler runs on the timer's thread (ManualTimer: on the caller's
// thread, inside fire()). set_divisor() may be called from any thread, also from
// inside the handler (a tempo change by the engine); it takes effect from the
// next deadline. wake() may be called from any thread. start()/stop()/wait_for()
// belong to the foreground.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::clock {

inline constexpr std::uint32_t PIT_HZ = 1193182;

// Timer-clock counts of one period; divisor 0 is 65536, as on the PC.
constexpr std::uint32_t divisor_counts(std::uint32_t divisor) { return divisor == 0 ? 65536 : divisor; }
// Nanoseconds of `counts` timer-clock cycles, rounded down. Schedules add up
// counts and convert the sum, so periods that are no whole number of
// nanoseconds (all of them) never drift.
constexpr std::int64_t pit_counts_ns(std::uint64_t counts) {
    return static_cast<std::int64_t>((counts / PIT_HZ) * 1'000'000'000 + (counts % PIT_HZ) * 1'000'000'000 / PIT_HZ);
}
// Period of a divisor in nanoseconds (rounded down).
constexpr std::int64_t divisor_period_ns(std::uint32_t divisor) { return pit_counts_ns(divisor_counts(divisor)); }

class TickHandler {
public:
    virtual ~TickHandler() = default;
    // Once per timer tick, in order (what the interrupt handler did before it
    // resumed the task).
    virtual void tick() = 0;
    // Once per wake-up, after its ticks (one step of the timer task).
    virtual void step() = 0;
    // After each step: how many ticks may pass before the next wake-up when
    // nothing calls wake() meanwhile. 1 (the default) wakes at every tick; the
    // timer takes at most MAX_QUIET_TICKS.
    virtual std::uint32_t quiet_ticks() { return 1; }
    // A wake-up between ticks (wake(): MIDI input stored, a request posted)
    // while the timer slept towards the next tick: no tick is due, and the
    // next one comes at its own time. The handler takes what arrived.
    virtual void input_step() {}
};

inline constexpr std::uint32_t MAX_QUIET_TICKS = 64;

class Timer {
public:
    virtual ~Timer() = default;

    // Begins calling `handler` (foreground). The first deadline is one period
    // from now. Returns false when the timer cannot run (no thread).
    virtual bool start(TickHandler& handler) = 0;
    // Stops the handler calls; when it returns the handler is no longer called.
    // Harmless when not running. Must not be called from inside the handler.
    virtual void stop() = 0;
    virtual bool running() const = 0;

    void set_divisor(std::uint32_t divisor) { divisor_.store(divisor, std::memory_order_relaxed); }
    std::uint32_t divisor() const { return divisor_.load(std::memory_order_relaxed); }

    // Blocks the foreground until `done` returns true, re-checking it after every
    // wake-up of the timer; the caller sleeps meanwhile. A timer sleeping across
    // quiet ticks is woken first and `done` first checked once it has caught
    // up, so what the ticks keep (the elapsed counter) is current; while the
    // wait lasts the timer wakes at every tick. Returns false at once
    // when the timer is not running (nothing would ever change) or, for the
    // manual timer, when `done` stays false for max_wakeups wake-ups.
    virtual bool wait_for(const std::function<bool()>& done) = 0;

    // Ends the timer's sleep now. A sleep across several quiet ticks ends in a
    // wake-up that runs the ticks due by then (perhaps none) and one step; a
    // sleep towards the next tick ends in an input step, and the timer then
    // sleeps on to that tick's deadline, so the schedule is unchanged. Any
    // thread; lock-free and allocation-free, so the MIDI input thread (or
    // JACK's process thread) may call it for every byte it stores.
    virtual void wake() {}

    // Wake-ups so far (each ran its ticks and one step); wraps at 2^32.
    std::uint32_t wakeups() const { return wakeups_.load(std::memory_order_acquire); }

protected:
    std::atomic<std::uint32_t> divisor_{0};
    // 32 bits: the width the kernel's futex waits on directly.
    std::atomic<std::uint32_t> wakeups_{0};
};

// For wiring a producer that knows no Timer type (the MIDI port): wake(timer).
inline void wake_timer(void* timer) { static_cast<Timer*>(timer)->wake(); }

// Timer thread: clock_nanosleep to absolute CLOCK_MONOTONIC deadlines; SCHED_FIFO
// when the system grants it, else a timer slack of 1 ns. After a stall of more
// than STALL_NS the schedule is re-anchored (one tick, not a burst).
class ThreadTimer;
std::unique_ptr<Timer> make_thread_timer();

inline constexpr std::int64_t STALL_NS = 100'000'000;

// Facts about a running thread timer, for the Info view and the benchmark.
struct TimerStats {
    bool realtime = false;           // SCHED_FIFO was granted
    std::uint64_t late_ticks = 0;    // ticks that ran in a later wake-up
    std::uint64_t reanchors = 0;     // stalls after which the schedule restarted
};
TimerStats timer_stats(const Timer& timer);

// Lateness probe for the benchmark: called on the timer thread at each wake-up
// with the wake-up's lateness against its absolute deadline, in nanoseconds.
using LatenessProbe = void (*)(void* context, std::int64_t late_ns);
void set_lateness_probe(Timer& timer, LatenessProbe probe, void* context);

// A timer driven by hand. fire(n) is one wake-up that finds n ticks due: n
// handler ticks, then one step. wait_for() fires wake-ups itself until the
// condition holds, as the real timer would eventually.
class ManualTimer : public Timer {
public:
    static constexpr int max_wakeups = 1'000'000;

    bool start(TickHandler& handler) override;
    void stop() override;
    bool running() const override { return handler_ != nullptr; }
    bool wait_for(const std::function<bool()>& done) override;
    // Counts the calls, so tests see who wakes the timer.
    void wake() override { wakes_.fetch_add(1, std::memory_order_relaxed); }
    std::uint32_t wakes() const { return wakes_.load(std::memory_order_relaxed); }
    // The handler's quiet_ticks() after the latest wake-up (1 before any).
    std::uint32_t last_quiet_ticks() const { return last_quiet_ticks_; }

    // One wake-up with `due` ticks (0 = a step without a tick). Does nothing when
    // stopped.
    void fire(int due = 1);
    // `count` wake-ups of one tick each.
    void run(int count);
    // A wake-up between ticks: the handler's input step. Does nothing when stopped.
    void fire_input();

    // Simulated time: the sum of the periods of the ticks fired so far.
    std::int64_t elapsed_ns() const { return pit_counts_ns(counts_.load(std::memory_order_acquire)); }

    // Makes this timer's simulated time the suite's time base (now_us()), so
    // the MIDI and OPL logs of a test carry deterministic times. Undone by the
    // destructor or by another call with `on` false.
    void use_as_time_base(bool on = true);
    ~ManualTimer() override;

private:
    TickHandler* handler_ = nullptr;
    std::atomic<std::uint64_t> counts_{0};
    std::atomic<std::uint32_t> wakes_{0};
    std::uint32_t last_quiet_ticks_ = 1;
};

}  // namespace platform::clock
