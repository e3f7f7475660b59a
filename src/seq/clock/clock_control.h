#pragma once
// The sequencer clock: modes, tempo, the elapsed-time counter, the tick routine
// and the timer task.
//
// The clock sits on a platform timer (the timer thread, or a manual timer in
// tests). At each timer tick it runs the tick routine of its mode and adds the
// mode's increment to the elapsed counter; after each wake-up it runs one step
// of the timer task. In play mode a tick moves the transport position in the
// song state by one tick (192 per beat) unless the hold flag is set.
//
// Mode changes are the foreground's: each stops the current task first (from
// play mode with the hold flag set, from disk mode after a quarter second),
// then sets the new rate and starts the new mode's task:
//
//   clock_idle()       idle rate, the idle task
//   clock_play(tempo)  hold flag set, set_tempo(tempo), the engine task (which
//                      releases the hold once it has set itself up); nothing
//                      happens if already playing
//   disk_enter()/disk_leave()   nested; only the outermost pair switches
//   clock_stop()       no task, the timer stopped
//
// The idle clock sleeps across ticks while nothing needs it (see
// quiet_ticks()); every idle tick still runs its tick routine, late by at most
// that sleep, and input, posted requests and mode changes wake it at once.
//
// Linux's clock is never set: clock_sync_dos() only moves the program's own
// reckoning of the date and time (start time + elapsed).
//
// Threads: the tick routine, task steps and hooks run on the timer thread;
// set_tempo() and release_hold() may also be called from there (the engine);
// everything else is the foreground's. Shared values are atomics written by
// one side.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/clock/timer.h"
#include "seq/clock/clock_rates.h"
#include "seq/clock/clock_task.h"

namespace seq::song {
struct SongState;
}

namespace seq::clock {

// Task state word: 0 running, 1 stop requested, 2 stopped.
enum class TaskState : std::uint8_t { running = 0, stop_requested = 1, stopped = 2 };

class Clock final : private platform::clock::TickHandler {
public:
    Clock(platform::clock::Timer& timer, song::SongState& state, ClockHooks& hooks);
    ~Clock() override;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // The tasks of the modes: the idle task (idle and disk) and the engine
    // (play). Set before the first mode change; null runs no task.
    void set_tasks(TimerTask* idle_task, TimerTask* engine_task);
    // Without a card the tick routine feeds the simulated input.
    void set_card_present(bool present) { card_present_.store(present, std::memory_order_relaxed); }
    bool card_present() const { return card_present_.load(std::memory_order_relaxed); }

    // --- modes (foreground) ---
    void clock_idle();
    void clock_play(int tempo);
    void clock_stop();
    void disk_enter(bool sync_date);
    void disk_leave();
    ClockMode mode() const { return mode_.load(std::memory_order_acquire); }
    int disk_depth() const { return disk_depth_; }

    // Divisor ⌊372868 / tempo⌋ and increment ⌊31250 / tempo⌋, the tempo clamped
    // to 6..239. Foreground or timer thread; takes effect from the next tick.
    void set_tempo(int tempo);
    std::uint32_t increment() const { return increment_.load(std::memory_order_relaxed); }
    std::uint32_t divisor() const { return timer_.divisor(); }

    // Hold: while set, play ticks do not move the position.
    bool hold() const { return hold_.load(std::memory_order_acquire); }
    void release_hold() { hold_.store(false, std::memory_order_release); }

    // --- elapsed time (any thread) ---
    // The 32-bit counter in units of 10 us; wraps after about 11.9 hours, so
    // compare differences, never values.
    std::uint32_t elapsed() const { return elapsed_.load(std::memory_order_acquire); }
    // The counter as it was at the latest play tick.
    std::uint32_t tick_time() const { return tick_time_.load(std::memory_order_acquire); }
    // Sleeps until the counter has advanced by `units` (25000 = a quarter
    // second), counted from the caught-up counter of a sleeping idle clock.
    // With the clock stopped it sleeps that long in real time.
    void wait_units(std::uint32_t units);
    // Sleeps until `done` holds, re-checking after every timer wake-up: how the
    // foreground awaits the timer task's acknowledgement. Runs `done` once and
    // returns its result when no timer runs (nothing would change it).
    bool wait_for_timer(const std::function<bool()>& done);
    // Any thread: the timer thread runs a step now rather than at the end of
    // an idle sleep (a request the task serves without the caller waiting).
    void wake_timer() { timer_.wake(); }

    // --- the program's date and time ---
    // Counter = 0; the start becomes the system's time now (or `now`).
    void clock_save_start();
    void clock_save_start(std::time_t now);
    // The start moves on by ⌊counter / 100000⌋ seconds and the counter restarts.
    // The system clock is not touched.
    void clock_sync_dos();
    std::time_t saved_start() const { return start_time_; }
    // Start + ⌊counter / 100000⌋ s: the program's own reckoning of now.
    std::time_t reckoned_time() const;

    // --- timer task ---
    TaskState task_state() const { return task_state_.load(std::memory_order_acquire); }

private:
    void tick() override;
    void step() override;
    void input_step() override;
    std::uint32_t quiet_ticks() override;

    void tick_idle();
    void tick_disk();
    void tick_play();

    void leave_mode();
    void task_start(TimerTask* task);
    void task_stop();
    bool ensure_timer();

    platform::clock::Timer& timer_;
    song::SongState& state_;
    ClockHooks& hooks_;
    TimerTask* idle_task_ = nullptr;
    TimerTask* engine_task_ = nullptr;

    std::atomic<ClockMode> mode_{ClockMode::stopped};
    std::atomic<std::uint32_t> increment_{0};
    std::atomic<std::uint32_t> elapsed_{0};
    std::atomic<std::uint32_t> tick_time_{0};
    std::atomic<bool> hold_{false};
    std::atomic<bool> card_present_{true};
    int divider_ = 0;  // timer thread only (reset by the foreground while no task runs)
    int disk_depth_ = 0;

    std::atomic<TimerTask*> task_{nullptr};
    std::atomic<TaskState> task_state_{TaskState::stopped};

    std::time_t start_time_ = 0;
};

}  // namespace seq::clock
