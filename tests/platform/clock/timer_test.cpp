#include "platform/clock/timer.h"

#include "platform/clock/time_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::clock {
namespace {

// Records what the timer called, as a string: 't' per tick, '|' per step.
struct Trace : TickHandler {
    std::string calls;
    void tick() override { calls += 't'; }
    void step() override { calls += '|'; }
};

TEST(ManualTimer, AWakeUpRunsItsDueTicksThenOneStep) {
    ManualTimer timer;
    Trace trace;
    timer.fire();  // not started: nothing
    EXPECT_EQ(trace.calls, "");
    ASSERT_TRUE(timer.start(trace));
    timer.fire();
    timer.fire(3);
    // No tick is due here, yet the wake-up still runs its step, which gives the last bar in
    // "t|ttt||". The three fires after start() are the ones counted as wake-ups; the one before it
    // is not.
    timer.fire(0);
    EXPECT_EQ(trace.calls, "t|ttt||");
    EXPECT_EQ(timer.wakeups(), 3u);
}

TEST(ManualTimer, ElapsedTimeFollowsTheDivisorOfEachTick) {
    ManualTimer timer;
    Trace trace;
    timer.start(trace);
    timer.set_divisor(1193);  // ~1 ms
    timer.run(2);
    timer.set_divisor(0);  // 65536: ~54.9 ms
    timer.fire();
    // Two ticks at 1193 and one at 65536 make 67922 counts. They are summed first and converted
    // once, so the rounding of single periods cannot pile up.
    EXPECT_EQ(timer.elapsed_ns(), pit_counts_ns(2 * 1193 + 65536));
    EXPECT_EQ(divisor_period_ns(0), divisor_period_ns(65536));
    EXPECT_EQ(divisor_period_ns(1560), 1'307'428);  // tempo 239: 1.307429 ms
    // Counts add up exactly: a million tempo-239 ticks lose no fraction.
    EXPECT_EQ(pit_counts_ns(1'000'000ull * 1560), 1'307'428'372'201);
    // A year is about 3.8e13 counts. Multiplying that by 1e9 before dividing would overflow 64
    // bits, although the result itself fits.
    EXPECT_EQ(pit_counts_ns(PIT_HZ * 3600ull * 24 * 365), 3600ll * 24 * 365 * 1'000'000'000);
}

TEST(ManualTimer, CanDriveTheSuitesTimeBase) {
    {
        // The inner scope matters: leaving it destroys the timer, and now_us() must then stop
        // reading from it.
        ManualTimer timer;
        Trace trace;
        timer.start(trace);
        timer.use_as_time_base();
        timer.set_divisor(1193182 / 1000);  // 1 ms less a fraction
        // The integer division gives 1193, so 1000 ticks are 1193000 counts, or about 999847 us.
        // That is within the tolerance of 1000 us below.
        timer.run(1000);
        EXPECT_EQ(now_us(), static_cast<std::uint64_t>(timer.elapsed_ns() / 1000));
        EXPECT_NEAR(static_cast<double>(now_us()), 1'000'000.0, 1000.0);
    }
    const std::uint64_t a = now_us();  // the steady clock again
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(now_us(), a);
}

TEST(ManualTimer, WaitForFiresUntilTheConditionHoldsAndGivesUpWhenStopped) {
    ManualTimer timer;
    Trace trace;
    EXPECT_FALSE(timer.wait_for([] { return false; }));  // never started
    timer.start(trace);
    // Each fire adds the two characters "t|", so six characters take three fires. The exact string
    // below also shows that no fire follows once the condition holds.
    EXPECT_TRUE(timer.wait_for([&] { return trace.calls.size() >= 6; }));
    EXPECT_EQ(trace.calls, "t|t|t|");
    timer.stop();
    // The condition can never hold, so only the stopped state can end this call; without that
    // check it would loop forever.
    EXPECT_FALSE(timer.wait_for([] { return false; }));
}

// Counts ticks and steps on the timer thread; can stall one step on request.
struct Counter : TickHandler {
    std::atomic<int> ticks{0};
    std::atomic<int> steps{0};
    std::atomic<int> stall_ms{0};
    std::atomic<int> ticks_after_stall{-1};
    void tick() override { ticks.fetch_add(1); }
    void step() override {
        steps.fetch_add(1);
        // The exchange takes the request and clears it in one operation, so one store stalls
        // exactly one step.
        if (int ms = stall_ms.exchange(0)) {
            const int before = ticks.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ticks_after_stall.store(before);
        }
    }
};

TEST(ThreadTimer, TicksAtRoughlyTheDivisorRateAndStopsCleanly) {
    auto timer = make_thread_timer();
    Counter counter;
    timer->set_divisor(1193);  // ~1000 Hz
    ASSERT_TRUE(timer->start(counter));
    EXPECT_TRUE(timer->running());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    timer->stop();
    EXPECT_FALSE(timer->running());
    const int ticks = counter.ticks.load();
    // Absolute deadlines: late wake-ups make up their ticks, so the count
    // follows real time even on a busy machine. A factor of 2 either way.
    EXPECT_GT(ticks, 150);
    EXPECT_LT(ticks, 600);
    // A late wake-up runs several ticks but one step, so steps may fall behind ticks and must not
    // overtake them.
    EXPECT_LE(counter.steps.load(), ticks);
    // This pause gives a thread that outlived stop() about 20 periods in which to betray itself by
    // another tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter.ticks.load(), ticks) << "the handler ran after stop()";
}

TEST(ThreadTimer, ALateWakeUpRunsTheMissedTicksAndAStallReanchors) {
    auto timer = make_thread_timer();
    Counter counter;
    timer->set_divisor(1193);
    timer->start(counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // At about 1 ms a tick, 30 ms of stall misses some 30 ticks. The check asks for more than 10
    // of them to be counted as late.
    counter.stall_ms.store(30);  // short stall: caught up tick by tick
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_GT(timer_stats(*timer).late_ticks, 10u);

    counter.stall_ms.store(250);  // a stall: one tick, then a fresh schedule
    // The sleep must outlast the 250 ms stall, because the timer can only re-anchor after the
    // blocked step has returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const TimerStats stats = timer_stats(*timer);
    timer->stop();
    EXPECT_GE(stats.reanchors, 1u);
}

TEST(ThreadTimer, WaitForWakesAfterTimerWakeUpsAndReturnsWhenStopped) {
    auto timer = make_thread_timer();
    Counter counter;
    timer->set_divisor(1193);
    EXPECT_FALSE(timer->wait_for([] { return false; }));  // not running
    timer->start(counter);
    EXPECT_TRUE(timer->wait_for([&] { return counter.steps.load() >= 20; }));
    // The main thread is blocked in wait_for() with a condition that never holds, so stop() has to
    // come from a second thread and release it.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        timer->stop();
    });
    EXPECT_FALSE(timer->wait_for([] { return false; }));
    stopper.join();
}

TEST(ThreadTimer, ADivisorChangeTakesEffectFromTheNextDeadline) {
    auto timer = make_thread_timer();
    Counter counter;
    timer->set_divisor(0);  // 18.2 Hz
    timer->start(counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const int slow = counter.ticks.load();
    timer->set_divisor(1193);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    timer->stop();
    // At 54.9 ms a tick, 120 ms holds about two ticks. The faster rate may have to wait out one
    // old period, which still leaves about 145 of the 200 ms for 1 ms ticks, well above 60.
    EXPECT_LE(slow, 6);
    EXPECT_GT(counter.ticks.load() - slow, 60);
}

// A handler that lets the timer sleep across `quiet` ticks.
struct QuietCounter : Counter {
    std::atomic<std::uint32_t> quiet{1};
    std::uint32_t quiet_ticks() override { return quiet.load(); }
};

using Steady = std::chrono::steady_clock;

double ms_since(Steady::time_point t) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

// Polls (sleeping) until pred holds or `limit_ms` pass; returns the wait in ms.
template <class Pred>
double wait_until(Pred pred, int limit_ms) {
    const auto from = Steady::now();
    while (!pred() && ms_since(from) < limit_ms) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // After a timeout the result is at least limit_ms. A caller that expects less than 200 with a
    // limit of 2000 therefore also proves that the predicate held.
    return ms_since(from);
}

TEST(ThreadTimer, QuietTicksAreSleptAcrossYetEveryOneRuns) {
    auto timer = make_thread_timer();
    QuietCounter counter;
    counter.quiet = 16;
    timer->set_divisor(1193);  // ~1 ms
    timer->start(counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const TimerStats stats = timer_stats(*timer);
    timer->stop();
    const int ticks = counter.ticks.load();
    EXPECT_GT(ticks, 200) << "the ticks follow real time across the sleeps";
    EXPECT_LT(ticks, 800);
    // With 16 ticks to a sleep, 400 ticks need about 25 steps, and four times that is 100. Waking
    // for every tick would bring the two counts level and fail here.
    EXPECT_LT(counter.steps.load() * 4, ticks) << "one wake-up per tick: the sleeps were not taken";
    EXPECT_LT(stats.late_ticks * 4, static_cast<std::uint64_t>(ticks)) << "planned ticks counted as late";
}

TEST(ThreadTimer, WakeAndStopEndAQuietSleepAtOnce) {
    auto timer = make_thread_timer();
    QuietCounter counter;
    counter.quiet = MAX_QUIET_TICKS * 4;  // clamped: 64 ticks of 10 ms
    timer->set_divisor(11932);
    const auto started = Steady::now();
    timer->start(counter);
    wait_until([&] { return counter.steps.load() >= 1; }, 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The quiet sleep lasts about 640 ms, so 50 ms after the first step the count should not have
    // moved.
    const int steps = counter.steps.load();
    EXPECT_EQ(steps, 1) << "asleep across the quiet ticks";
    timer->wake();
    // The 200 ms bound is well short of the quiet sleep, so a step this soon must come from wake()
    // and not from the planned deadline.
    EXPECT_LT(wait_until([&] { return counter.steps.load() > steps; }, 2000), 200);
    // The early wake-up ran the ticks due by then, no more.
    EXPECT_LE(counter.ticks.load(), static_cast<int>(ms_since(started) / 10) + 1);
    // The 50 ms pause spans about five periods of 10 ms, so the early wake-up has several ticks to
    // catch up on.
    EXPECT_GE(counter.ticks.load(), 3);

    const auto stopping = Steady::now();
    timer->stop();
    EXPECT_LT(ms_since(stopping), 200);
}

TEST(ThreadTimer, WaitForWakesAQuietTimerAndSeesItCaughtUp) {
    auto timer = make_thread_timer();
    QuietCounter counter;
    counter.quiet = MAX_QUIET_TICKS;  // 640 ms
    timer->set_divisor(11932);
    const auto started = Steady::now();
    timer->start(counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int first_ticks = -1;
    double first_ms = 0;
    int steps = 0;
    const auto waiting = Steady::now();
    EXPECT_TRUE(timer->wait_for([&] {
        // The first evaluation takes a snapshot, and the negative start value keeps later ones
        // from overwriting it. Ticks are read before the time, so the time can only be slightly
        // newer than the count.
        if (first_ticks < 0) {
            first_ticks = counter.ticks.load();
            first_ms = ms_since(started);
            steps = counter.steps.load();
        }
        return counter.steps.load() >= steps + 3;
    }));
    // Three wake-ups at one per tick, not three quiet sleeps.
    EXPECT_LT(ms_since(waiting), 300);
    // If the first check comes at 150 ms, 15 ticks are due and at least 13 must have run. A timer
    // still asleep would show far fewer.
    EXPECT_GE(first_ticks, static_cast<int>(first_ms / 10) - 2) << "checked before the ticks caught up";
    timer->stop();
}

}  // namespace
}  // namespace platform::clock

namespace platform::clock {
namespace {

struct InputCounter : TickHandler {
    std::atomic<int> ticks{0}, steps{0}, inputs{0}, ticks_at_input{-1};
    void tick() override { ticks.fetch_add(1); }
    void step() override { steps.fetch_add(1); }
    void input_step() override {
        ticks_at_input.store(ticks.load());
        inputs.fetch_add(1);
    }
};

// A wake() while the timer sleeps towards its next tick runs the input step
// at once, not a tick, and the ticks keep their schedule.
TEST(ThreadTimer, AWakeBetweenTicksRunsTheInputStep) {
    auto timer = make_thread_timer();
    InputCounter h;
    timer->set_divisor(0);  // 54.9 ms ticks
    timer->start(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    timer->wake();
    ASSERT_LT(wait_until([&] { return h.inputs.load() >= 1; }, 2000), 2000.0) << "the wake ran no input step";
    EXPECT_EQ(h.ticks_at_input.load(), 0) << "before the first tick was due";
    EXPECT_EQ(h.steps.load(), 0) << "the input step is no step of the task";
    wait_until([&] { return h.ticks.load() >= 1; }, 2000);
    timer->stop();
    EXPECT_EQ(h.ticks.load(), h.steps.load()) << "one tick per wake-up: the wake did not move the schedule";
}

// Input arriving all the time cuts tick sleeps short, some at or after the
// deadline: every wake-up that runs ticks is still measured for lateness.
TEST(ThreadTimer, EveryWakeUpThatRunsTicksIsProbedUnderAFloodOfWakes) {
    auto timer = make_thread_timer();
    InputCounter h;
    std::atomic<int> probes{0};
    set_lateness_probe(*timer, [](void* count, std::int64_t) { static_cast<std::atomic<int>*>(count)->fetch_add(1); },
                       &probes);
    timer->set_divisor(4000);  // 3.35 ms ticks
    timer->start(h);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop) {
            timer->wake();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    wait_until([&] { return h.steps.load() >= 60; }, 5000);
    stop = true;
    flood.join();
    timer->stop();
    EXPECT_GT(h.inputs.load(), 0) << "the flood ran input steps";
    EXPECT_EQ(probes.load(), h.steps.load()) << "one lateness figure per wake-up that ran its ticks";
}

TEST(ManualTimer, FireInputRunsTheInputStepOnly) {
    ManualTimer timer;
    InputCounter h;
    timer.start(h);
    timer.fire_input();
    EXPECT_EQ(h.inputs.load(), 1);
    EXPECT_EQ(h.ticks.load() + h.steps.load(), 0);
    EXPECT_EQ(timer.elapsed_ns(), 0);
}

}  // namespace
}  // namespace platform::clock
