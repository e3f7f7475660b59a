#include "seq/clock/clock_control.h"

#include <chrono>
#include <thread>

#include "seq/song/song_state.h"

namespace seq::clock {

namespace {
}

Clock::Clock(platform::clock::Timer& timer, song::SongState& state, ClockHooks& hooks)
    : timer_(timer), state_(state), hooks_(hooks) {}

Clock::~Clock() { clock_stop(); }

void Clock::set_tasks(TimerTask* idle_task, TimerTask* engine_task) {
    idle_task_ = idle_task;
    engine_task_ = engine_task;
}

// --- modes ---------------------------------------------------------------

// Stops the current mode's task the way each mode needs it. The old program
// also slowed the timer to divisor 0 first; here that would only delay the new
// mode's first tick by up to 55 ms, so the rate stays until the new one is set.
void Clock::leave_mode() {
    switch (mode()) {
    case ClockMode::idle:
        task_stop();
        break;
    case ClockMode::play:
        hooks_.leaving_play();
        hold_.store(true, std::memory_order_release);
        task_stop();
        break;
    case ClockMode::disk:
        wait_units(QUARTER_SECOND);
        task_stop();
        break;
    case ClockMode::stopped:
        break;
    }
}

bool Clock::ensure_timer() { return timer_.running() || timer_.start(*this); }

void Clock::task_start(TimerTask* task) {
    task_.store(task, std::memory_order_release);
    if (task != nullptr) task->begin();
    task_state_.store(TaskState::running, std::memory_order_release);
    // The new mode's rate and task from the next tick, whatever sleep the
    // timer chose before.
    timer_.wake();
}

void Clock::task_stop() {
    if (task_state() == TaskState::stopped) return;
    task_state_.store(TaskState::stop_requested, std::memory_order_release);
    const bool seen = timer_.wait_for([this] { return task_state() == TaskState::stopped; });
    if (!seen) {
        // No timer runs: nothing else touches the task, finish it here.
        if (TimerTask* task = task_.load(std::memory_order_acquire)) task->end();
        task_state_.store(TaskState::stopped, std::memory_order_release);
    }
    task_.store(nullptr, std::memory_order_release);
}

void Clock::clock_idle() {
    leave_mode();
    increment_.store(IDLE_INCREMENT, std::memory_order_relaxed);
    timer_.set_divisor(IDLE_DIVISOR);
    divider_ = 0;
    mode_.store(ClockMode::idle, std::memory_order_release);
    ensure_timer();
    task_start(idle_task_);
}

void Clock::clock_play(int tempo) {
    if (mode() == ClockMode::play) return;
    leave_mode();
    hold_.store(true, std::memory_order_release);
    set_tempo(tempo);
    mode_.store(ClockMode::play, std::memory_order_release);
    ensure_timer();
    task_start(engine_task_);
}

void Clock::clock_stop() {
    leave_mode();
    mode_.store(ClockMode::stopped, std::memory_order_release);
    timer_.stop();
    timer_.set_divisor(0);
}

void Clock::disk_enter(bool sync_date) {
    if (sync_date) clock_sync_dos();
    if (++disk_depth_ > 1 || mode() == ClockMode::disk) return;
    leave_mode();
    increment_.store(DISK_INCREMENT, std::memory_order_relaxed);
    timer_.set_divisor(DISK_DIVISOR);
    hooks_.stop_simulated_sysex();
    mode_.store(ClockMode::disk, std::memory_order_release);
    ensure_timer();
    task_start(idle_task_);
    wait_units(QUARTER_SECOND);
}

void Clock::disk_leave() {
    // An unbalanced leave is ignored rather than driving the depth negative.
    if (disk_depth_ == 0) return;
    if (--disk_depth_ == 0) clock_idle();
}

void Clock::set_tempo(int tempo) {
    const TempoRate rate = tempo_rate(tempo);
    increment_.store(rate.increment, std::memory_order_relaxed);
    timer_.set_divisor(rate.divisor);
}

// --- timer thread --------------------------------------------------------

void Clock::tick() {
    if (task_state() == TaskState::running) {
        switch (mode()) {
        case ClockMode::idle: tick_idle(); break;
        case ClockMode::disk: tick_disk(); break;
        case ClockMode::play: tick_play(); break;
        case ClockMode::stopped: break;
        }
    }
    elapsed_.fetch_add(increment_.load(std::memory_order_relaxed), std::memory_order_acq_rel);
}

void Clock::step() {
    switch (task_state()) {
    case TaskState::running:
        if (TimerTask* task = task_.load(std::memory_order_acquire)) task->step();
        break;
    case TaskState::stop_requested:
        if (TimerTask* task = task_.load(std::memory_order_acquire)) task->end();
        task_state_.store(TaskState::stopped, std::memory_order_release);
        break;
    case TaskState::stopped:
        break;
    }
}

void Clock::input_step() {
    if (task_state() != TaskState::running) return;
    if (TimerTask* task = task_.load(std::memory_order_acquire)) task->input_step();
}

// The idle clock's sleep: while the task is quiet and no simulated stream
// runs, nothing an idle tick does can be seen before the next 18.2 Hz service
// tick (every IDLE_DIVIDER-th: the legacy hook and the busy indicator), so the
// timer may sleep until that tick's deadline: 20 ticks, 54.9 ms, at most. The
// services then run at their exact times, and the elapsed counter lags real
// time by less than one service period; input and requests wake the timer
// earlier. Play and disk modes wake at every tick.
std::uint32_t Clock::quiet_ticks() {
    if (mode() != ClockMode::idle || task_state() != TaskState::running) return 1;
    if (!card_present() && hooks_.simulation_running()) return 1;
    const TimerTask* task = task_.load(std::memory_order_acquire);
    if (task != nullptr && !task->quiet()) return 1;
    return static_cast<std::uint32_t>(IDLE_DIVIDER - divider_);
}

void Clock::tick_idle() {
    if (++divider_ >= IDLE_DIVIDER) {
        hooks_.legacy_tick();
        divider_ = 0;
        hooks_.busy_step();
    }
    if (!card_present()) hooks_.simulate_idle();
}

void Clock::tick_disk() {
    hooks_.legacy_tick();
    hooks_.busy_step();
    if (!card_present()) hooks_.simulate_idle();
}

void Clock::tick_play() {
    if (hold()) return;
    tick_time_.store(elapsed(), std::memory_order_release);
    song::SongPosition pos = state_.position.load();
    if (++pos.tick >= song::TICKS_PER_BEAT) {
        ++pos.beat;
        pos.tick = 0;
        state_.position.store(pos);
        hooks_.beat_reached(pos.beat);
    } else {
        state_.position.store(pos);
    }
    switch (pos.tick) {
    case 1:
        hooks_.metronome_click(pos.beat);
        hooks_.blink_on();
        break;
    case 4: hooks_.speaker_off(); break;
    case 48: hooks_.blink_off(); break;
    default: break;
    }
    hooks_.play_tick(pos.beat, pos.tick);
    if (!card_present()) hooks_.simulate_play(pos.beat, pos.tick);
}

// --- waiting and time ----------------------------------------------------

void Clock::wait_units(std::uint32_t units) {
    std::uint32_t start = elapsed();
    bool started = false;
    // The start is read at the first check, when a sleeping idle clock has
    // caught up: read now it could be a service period old.
    const auto passed = [&] {
        if (!started) {
            start = elapsed();
            started = true;
        }
        return elapsed() - start >= units;
    };
    if (timer_.running() && timer_.wait_for(passed)) return;
    // No timer: the counter stands still, so sleep what is left in real time.
    const std::uint32_t done = elapsed() - start;
    if (done < units) std::this_thread::sleep_for(std::chrono::microseconds(10ULL * (units - done)));
}

bool Clock::wait_for_timer(const std::function<bool()>& done) {
    if (!timer_.running()) return done();
    return timer_.wait_for(done);
}

void Clock::clock_save_start() { clock_save_start(std::time(nullptr)); }

void Clock::clock_save_start(std::time_t now) {
    elapsed_.store(0, std::memory_order_release);
    start_time_ = now;
}

// Only whole seconds move into the start time; the remainder stays on the
// counter, so repeated syncs do not lose up to a second each.
void Clock::clock_sync_dos() {
    const std::uint32_t seconds = elapsed() / UNITS_PER_SECOND;
    elapsed_.fetch_sub(seconds * UNITS_PER_SECOND, std::memory_order_acq_rel);
    start_time_ += static_cast<std::time_t>(seconds);
}

std::time_t Clock::reckoned_time() const {
    return start_time_ + static_cast<std::time_t>(elapsed() / UNITS_PER_SECOND);
}

}  // namespace seq::clock
