/*
 * Takes the clock through its idle, play, disk and stopped modes and checks its rates, its
 * counter, the order of hooks and tasks, and how long it lets the timer sleep. The fixture's tests
 * run on a manual timer, where ticks come when a test fires them or a clock call waits, so results
 * are exact. Hooks and tasks write to two separate logs. A play test sets the position, calls
 * clock_play, and spends the first tick on the engine task releasing the hold. The two ClockThread
 * tests use a real timer thread, so they check ranges and count in atomics.
 */
#include "seq/clock/clock_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "seq/song/song_state.h"

namespace seq::clock {
namespace {

using platform::clock::ManualTimer;

// Every hook call, as "name" or "name:beat:tick", in order.
struct RecordingHooks : ClockHooks {
    std::vector<std::string> calls;
    // Off unless a test asks, since 192 entries a beat would bury the other calls.
    bool record_play_ticks = false;
    void legacy_tick() override { calls.push_back("legacy"); }
    void busy_step() override { calls.push_back("busy"); }
    void beat_reached(std::int32_t beat) override { calls.push_back("beat:" + std::to_string(beat)); }
    void metronome_click(std::int32_t beat) override { calls.push_back("click:" + std::to_string(beat)); }
    void blink_on() override { calls.push_back("blink_on"); }
    void speaker_off() override { calls.push_back("speaker_off"); }
    void blink_off() override { calls.push_back("blink_off"); }
    void play_tick(std::int32_t beat, int tick) override {
        if (record_play_ticks) calls.push_back("tick:" + std::to_string(beat) + ":" + std::to_string(tick));
    }
    void simulate_play(std::int32_t beat, int tick) override {
        calls.push_back("sim_play:" + std::to_string(beat) + ":" + std::to_string(tick));
    }
    void simulate_idle() override { calls.push_back("sim_idle"); }
    void stop_simulated_sysex() override { calls.push_back("stop_sysex"); }
    void leaving_play() override { calls.push_back("leaving_play"); }
    bool simulating = false;
    bool simulation_running() override { return simulating; }
    // Matches the whole entry, so a call logged with a position is found only with that position,
    // as in "sim_play:7:11".
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }
};

// A task that logs its life into a shared log, and may release the hold.
struct LoggingTask : TimerTask {
    LoggingTask(std::string name, std::vector<std::string>& log, Clock* clock = nullptr)
        : name(std::move(name)), log(log), clock(clock) {}
    void begin() override { log.push_back(name + ".begin"); }
    void step() override {
        ++steps;
        // The idle task is built without a clock and leaves the hold alone; the engine clears it
        // on its first step in play.
        if (clock != nullptr && clock->hold()) clock->release_hold();
    }
    void end() override { log.push_back(name + ".end"); }
    bool quiet() const override { return is_quiet; }
    // False makes the clock ask for a wake-up at every tick; the sleep test sets it to true.
    bool is_quiet = false;
    std::string name;
    std::vector<std::string>& log;
    Clock* clock;
    int steps = 0;
};

struct ClockFixture : ::testing::Test {
    // The tasks outlive the clock, which stops them as it goes.
    ManualTimer timer;
    song::SongState state;
    RecordingHooks hooks;
    std::vector<std::string> log;
    LoggingTask idle{"idle", log};
    // Takes the address of a clock that is not built yet. That is allowed because the constructor
    // just stores the pointer.
    LoggingTask engine{"engine", log, &clock};
    Clock clock{timer, state, hooks};
    void SetUp() override { clock.set_tasks(&idle, &engine); }
};

TEST(TempoRate, DivisorAndIncrementPerTempo) {
    struct Case {
        int tempo;
        std::uint32_t divisor, increment;
    };
    // Both values are rounded down. Tempo 120 is 2 beats of 192 ticks a second, 384 ticks: 100000
    // units / 384 = 260.4 gives the increment 260, and the PC timer's 1193182 Hz / 384 = 3107.3
    // gives the divisor 3107. Tempos outside 6 to 239 get the rate of the nearer end.
    const Case cases[] = {
        {6, 62144, 5208},   {239, 1560, 130}, {120, 3107, 260}, {100, 3728, 312},
        {60, 6214, 520},    {7, 53266, 4464},
        // clamped: a tempo cell of 0 would divide by zero, 5 overflows 16 bits
        {0, 62144, 5208},   {5, 62144, 5208}, {-3, 62144, 5208}, {240, 1560, 130}, {1000, 1560, 130},
    };
    for (const Case& c : cases) {
        const TempoRate rate = tempo_rate(c.tempo);
        EXPECT_EQ(rate.divisor, c.divisor) << "tempo " << c.tempo;
        EXPECT_EQ(rate.increment, c.increment) << "tempo " << c.tempo;
        // The divisor has to fit the timer's 16 bits.
        EXPECT_LT(rate.divisor, 65536u);
    }
}

TEST_F(ClockFixture, IdleModeRateHooksAndCounter) {
    clock.clock_idle();
    EXPECT_EQ(clock.mode(), ClockMode::idle);
    EXPECT_EQ(clock.divisor(), IDLE_DIVISOR);
    EXPECT_EQ(clock.increment(), IDLE_INCREMENT);
    timer.run(45);
    // the 18.2 Hz hook every 20th tick, the busy indicator with it
    EXPECT_EQ(hooks.count("legacy"), 2);
    EXPECT_EQ(hooks.count("busy"), 2);
    EXPECT_EQ(hooks.count("sim_idle"), 0);  // a card is present
    // The counter runs in units of 10 microseconds, and every idle tick adds the same amount
    // whether or not a hook was due.
    EXPECT_EQ(clock.elapsed(), 45u * IDLE_INCREMENT);
    EXPECT_EQ(idle.steps, 45);
    EXPECT_EQ(state.transport(), (song::SongPosition{0, 0})) << "idle ticks move no position";
}

TEST_F(ClockFixture, DiskModeCallsTheLegacyHookEveryTickAndNests) {
    clock.clock_idle();
    // Drops the idle calls, so that the front of the list is the first thing disk_enter does.
    hooks.calls.clear();
    clock.disk_enter(false);  // waits a quarter second on the clock itself
    EXPECT_EQ(clock.mode(), ClockMode::disk);
    // The PC timer takes a divisor of 0 as 65536, its slowest rate: 54.9 ms a tick, which is the
    // 5493 units of the disk increment.
    EXPECT_EQ(clock.divisor(), 0u);
    EXPECT_EQ(clock.increment(), DISK_INCREMENT);
    EXPECT_EQ(hooks.calls.front(), "stop_sysex");
    // Counted from here because disk_enter has already run ticks of its own while it waited.
    const int legacy = hooks.count("legacy");
    EXPECT_EQ(legacy, 5);  // ceil(25000 / 5493) disk ticks
    timer.run(3);
    EXPECT_EQ(hooks.count("legacy"), legacy + 3);

    clock.disk_enter(false);
    clock.disk_leave();
    EXPECT_EQ(clock.mode(), ClockMode::disk) << "only the outermost pair switches";
    EXPECT_EQ(clock.disk_depth(), 1);
    clock.disk_leave();
    EXPECT_EQ(clock.mode(), ClockMode::idle);
    // The depth must not go below 0, or the next disk_enter would not count as the outermost one.
    clock.disk_leave();  // unbalanced: ignored
    EXPECT_EQ(clock.disk_depth(), 0);
    EXPECT_EQ(clock.mode(), ClockMode::idle);
}

TEST_F(ClockFixture, PlayTicksMoveThePositionOncePerTickAfterTheHoldIsReleased) {
    clock.clock_idle();
    state.set_transport(-1, 191);  // as a pass starts: the first tick is (0, 0)
    clock.clock_play(120);
    EXPECT_EQ(clock.mode(), ClockMode::play);
    EXPECT_TRUE(clock.hold());
    EXPECT_EQ(clock.divisor(), 3107u);
    EXPECT_EQ(clock.increment(), 260u);
    timer.fire();  // held: the engine's first step releases the hold
    EXPECT_EQ(state.transport(), (song::SongPosition{-1, 191}));
    EXPECT_FALSE(clock.hold());
    timer.fire();
    EXPECT_EQ(state.transport(), (song::SongPosition{0, 0}));
    // 581 ticks on from (0, 0): three beats of 192 and 5 more.
    timer.run(192 * 3 + 5);
    EXPECT_EQ(state.transport(), (song::SongPosition{3, 5}));
    timer.fire(10);  // a late wake-up: ten ticks, one step
    EXPECT_EQ(state.transport(), (song::SongPosition{3, 15}));
    // One step for each wake-up, not for each tick: the held one, the one to (0, 0), the 581 of
    // the run, and one for the ten late ticks, 584 in all.
    EXPECT_EQ(engine.steps, 1 + 1 + 192 * 3 + 5 + 1);
}

TEST_F(ClockFixture, PlayTickHooksFallOnTheirTicksInOrder) {
    state.set_transport(4, 190);
    clock.clock_play(100);
    timer.fire();  // releases the hold
    // The hold is gone by now, so the log starts with the tick to 4:191.
    hooks.calls.clear();
    hooks.record_play_ticks = true;
    timer.run(50);  // 4:191, 5:0 .. 5:48
    std::vector<std::string> marks;
    for (const auto& c : hooks.calls)
        if (c.rfind("tick:", 0) != 0 || c == "tick:5:0" || c == "tick:5:1") marks.push_back(c);
    // beat_reached comes before the tick it announces, the click and the blink after it. The
    // speaker goes off at the very next tick. Other ticks are filtered out, so blink_off is only
    // known to fall by 5:48.
    const std::vector<std::string> expected = {"beat:5",     "tick:5:0",    "click:5", "blink_on",
                                               "tick:5:1",   "speaker_off", "blink_off"};
    EXPECT_EQ(marks, expected);
}

TEST_F(ClockFixture, ModeChangesStopTheOldTaskBeforeTheNewOneStarts) {
    clock.clock_idle();
    clock.clock_play(120);
    clock.clock_play(90);  // already playing: nothing changes
    // The second clock_play did not bring in tempo 90.
    EXPECT_EQ(clock.divisor(), tempo_rate(120).divisor);
    timer.run(3);
    clock.clock_idle();
    clock.disk_enter(false);
    clock.disk_leave();
    clock.clock_stop();
    // Five begin and end pairs: idle, play, idle again, disk, and idle after the disk. Disk mode
    // runs the idle task too, but as a fresh start, so it is ended and begun on both sides of the
    // bracket.
    const std::vector<std::string> expected = {
        "idle.begin", "idle.end", "engine.begin", "engine.end", "idle.begin", "idle.end",
        "idle.begin", "idle.end", "idle.begin",   "idle.end",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(clock.mode(), ClockMode::stopped);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(clock.task_state(), TaskState::stopped);
}

TEST_F(ClockFixture, LeavingPlayHoldsTheClockAndTellsTheHooksFirst) {
    clock.clock_play(120);
    timer.run(5);
    const auto before = state.transport();
    hooks.calls.clear();
    clock.clock_idle();
    ASSERT_FALSE(hooks.calls.empty());
    // The hook must come while the play state still stands, before any call the idle mode makes.
    EXPECT_EQ(hooks.calls.front(), "leaving_play");
    // the wake-up that saw the stop ran no play tick
    EXPECT_EQ(state.transport(), before);
    EXPECT_EQ(log.back(), "idle.begin");
}

TEST_F(ClockFixture, ATempoChangeTakesEffectAtTheNextTick) {
    clock.clock_play(120);
    timer.fire();
    clock.set_tempo(239);
    const auto before = clock.elapsed();
    timer.fire();
    // The tick after the change already adds tempo 239's 130 units, not the 260 of tempo 120.
    EXPECT_EQ(clock.elapsed() - before, 130u);
    EXPECT_EQ(clock.divisor(), 1560u);
    clock.set_tempo(0);
    // Read without a tick in between: the divisor shows the new, clamped rate at once.
    EXPECT_EQ(clock.divisor(), 62144u);
}

TEST_F(ClockFixture, WithoutACardTheTickFeedsSimulatedInput) {
    clock.set_card_present(false);
    clock.clock_idle();
    timer.run(3);
    EXPECT_EQ(hooks.count("sim_idle"), 3);
    state.set_transport(7, 10);
    clock.clock_play(120);
    // Three wake-ups give two positions, 7:11 and 7:12, because the first one is held.
    timer.run(3);  // the first step releases the hold
    EXPECT_EQ(hooks.count("sim_play:7:11"), 1);
    EXPECT_EQ(hooks.count("sim_play:7:12"), 1);
}

TEST_F(ClockFixture, WaitUnitsSleepsOnTheCounter) {
    clock.clock_idle();
    const auto start = clock.elapsed();
    clock.wait_units(QUARTER_SECOND);
    EXPECT_GE(clock.elapsed() - start, QUARTER_SECOND);
    // The wait ends on the first tick at or past the target, so it overshoots by less than one
    // tick.
    EXPECT_LT(clock.elapsed() - start, QUARTER_SECOND + IDLE_INCREMENT);
    clock.clock_stop();
    clock.wait_units(100);  // stopped: a millisecond of real sleep, not a hang
}

TEST_F(ClockFixture, SyncMovesWholeSecondsIntoTheStartAndNeverTheSystemClock) {
    clock.clock_save_start(1'000'000);
    EXPECT_EQ(clock.elapsed(), 0u);
    clock.clock_idle();
    // 1000 idle ticks of 274 units each.
    timer.run(1000);  // 274000 units: 2.74 s
    EXPECT_EQ(clock.reckoned_time(), 1'000'002);
    clock.clock_sync_dos();
    EXPECT_EQ(clock.saved_start(), 1'000'002);
    // Two whole seconds went into the start and 0.74 s stays, so repeated syncs lose no time.
    EXPECT_EQ(clock.elapsed(), 274000u - 200000u) << "the fraction stays on the counter";
    timer.run(1000);
    clock.disk_enter(true);  // sync through the disk bracket
    // The 74000 units left and 274000 new ones make 3.48 s, so three more seconds move over:
    // 1000002 + 3.
    EXPECT_EQ(clock.saved_start(), 1'000'005);
    clock.disk_leave();
}

TEST_F(ClockFixture, TheIdleClockSleepsToTheNextServiceTickOnlyWhileNothingNeedsIt) {
    // The engine is quiet as well, so the single-tick sleeps in play further down come from the
    // mode and not from the task.
    idle.is_quiet = engine.is_quiet = true;
    clock.clock_idle();
    timer.run(1);
    EXPECT_EQ(timer.last_quiet_ticks(), 19u) << "up to the 20th tick, the next busy step";
    timer.run(4);
    EXPECT_EQ(timer.last_quiet_ticks(), 15u);
    timer.run(15);
    EXPECT_EQ(hooks.count("busy"), 1);
    EXPECT_EQ(timer.last_quiet_ticks(), 20u);
    timer.fire(3);  // a late or planned wake-up: every tick still counts
    // Ticks so far are 1 + 4 + 15 + 3 = 23, and the next service tick is the 40th, 17 away.
    EXPECT_EQ(timer.last_quiet_ticks(), 17u);
    EXPECT_EQ(clock.elapsed(), 23u * IDLE_INCREMENT);

    idle.is_quiet = false;  // input or a request waiting
    // Tick 24. Something is waiting, so the clock asks for the very next tick although 16 remain
    // to the service.
    timer.fire();
    EXPECT_EQ(timer.last_quiet_ticks(), 1u);
    idle.is_quiet = true;

    // Without a card a running simulated stream comes a tick at a time.
    hooks.simulating = true;
    timer.fire();
    EXPECT_EQ(timer.last_quiet_ticks(), 15u) << "a card present: no simulation";
    clock.set_card_present(false);
    timer.fire();
    EXPECT_EQ(timer.last_quiet_ticks(), 1u);
    hooks.simulating = false;
    timer.fire();
    // Tick 27, 13 before the 40th: the short sleeps did not shift the service's schedule.
    EXPECT_EQ(timer.last_quiet_ticks(), 13u);

    // Play and disk modes wake at every tick; each mode change wakes the timer.
    std::uint32_t wakes = timer.wakes();
    clock.clock_play(120);
    // Without a wake-up a mode change would have to sit out the idle sleep already under way.
    EXPECT_GT(timer.wakes(), wakes);
    timer.run(2);
    EXPECT_EQ(timer.last_quiet_ticks(), 1u);
    wakes = timer.wakes();
    clock.disk_enter(false);
    EXPECT_GT(timer.wakes(), wakes);
    EXPECT_EQ(timer.last_quiet_ticks(), 1u);
    wakes = timer.wakes();
    clock.disk_leave();
    EXPECT_GT(timer.wakes(), wakes);
    timer.fire();
    // The count to 20 starts anew with the idle mode, so after one tick 19 are left.
    EXPECT_EQ(timer.last_quiet_ticks(), 19u);
}

TEST_F(ClockFixture, WaitForTimerSeesTheTasksAcknowledgement) {
    struct Acker : TimerTask {
        std::atomic<int> request{0};
        void step() override { request.store(0); }
    } acker;
    clock.set_tasks(&acker, nullptr);
    clock.clock_idle();
    acker.request.store(1);
    // The request is cleared by the task's step, so the wait has to let ticks run until the
    // condition holds.
    EXPECT_TRUE(clock.wait_for_timer([&] { return acker.request.load() == 0; }));
    // acker is local and the fixture's clock outlives it, so the clock must be stopped before the
    // test returns.
    clock.clock_stop();
    // A stopped clock has no ticks that could make the condition true; the wait gives up with
    // false.
    EXPECT_FALSE(clock.wait_for_timer([] { return false; }));
}

TEST(ClockThread, RunsOnTheRealTimerAndStopsCleanly) {
    auto timer = platform::clock::make_thread_timer();
    song::SongState state;
    ClockHooks hooks;  // defaults: the recording ones are not for two threads
    Clock clock(*timer, state, hooks);
    struct Engine : TimerTask {
        Clock* clock = nullptr;
        // Atomic because the steps run on the timer's thread.
        std::atomic<int> steps{0};
        void step() override {
            steps.fetch_add(1);
            clock->release_hold();
        }
    } engine;
    engine.clock = &clock;
    clock.set_tasks(nullptr, &engine);
    clock.clock_idle();
    clock.wait_units(5000);  // 50 ms on the idle clock
    state.set_transport(0, 0);
    clock.clock_play(239);  // 764.9 ticks per second
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    clock.clock_idle();
    const auto pos = state.transport();
    const auto ticks = pos.absolute();
    // 400 ms at this rate is about 306 ticks; the wide bounds allow for a slow or busy machine.
    EXPECT_GT(ticks, 150);
    EXPECT_LT(ticks, 620);
    clock.clock_stop();
    EXPECT_FALSE(timer->running());
    // Once idle has taken over, no late play tick may move the position.
    EXPECT_EQ(state.transport(), pos);
}

// The real timer: the quiet idle clock still counts every tick, and a mode
// change does not wait for the end of its sleep.
TEST(ClockThread, TheSleepingIdleClockCountsEveryTickAndWakesForAModeChange) {
    using Steady = std::chrono::steady_clock;
    auto timer = platform::clock::make_thread_timer();
    song::SongState state;
    struct Services : ClockHooks {
        std::atomic<int> busy{0};
        void busy_step() override { busy.fetch_add(1); }
    } hooks;
    Clock clock(*timer, state, hooks);
    struct Engine : TimerTask {
        Clock* clock = nullptr;
        void step() override { clock->release_hold(); }
    } engine;
    engine.clock = &clock;
    clock.set_tasks(nullptr, &engine);  // no idle task: always quiet

    std::vector<double> delays;
    // The first round is long, to measure counting and wake-ups; all three measure how soon play
    // starts out of a sleep.
    for (int round = 0; round < 3; ++round) {
        clock.clock_idle();
        const auto from = Steady::now();
        const std::uint32_t counter = clock.elapsed();
        const int busy = hooks.busy.load();
        const std::uint32_t wakeups = timer->wakeups();
        // Each round asks for play 25 ms or more before the 54.9 ms idle sleep
        // (counted from clock_idle) would end by itself.
        const int idle_ms[] = {620, 130, 140};
        // 620 ms is eleven sleeps of 54.9 ms and 16 ms of the twelfth, leaving 39 ms; 130 leaves
        // about 35 and 140 about 25.
        std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms[round]));
        const double wall_ms = std::chrono::duration<double, std::milli>(Steady::now() - from).count();
        if (round == 0) {
            const double counted_ms = (clock.elapsed() - counter) / 100.0;
            // Ticks slept through are added at the wake-up, so the counter may lag by one sleep of
            // 55 ms; 90 leaves some room on top.
            EXPECT_GT(counted_ms, wall_ms - 90) << "idle ticks went uncounted";
            EXPECT_LT(counted_ms, wall_ms + 5);
            EXPECT_NEAR(hooks.busy.load() - busy, wall_ms / 54.9, 3) << "the 18.2 Hz service kept its rate";
            // 620 ms holds about 226 idle ticks but 11 service ticks, so the limit of some 17
            // tells the two apart.
            EXPECT_LT(timer->wakeups() - wakeups, wall_ms / 54.9 + 6) << "a wake-up per service tick, not per tick";
        }
        state.set_transport(0, 0);
        const auto play = Steady::now();
        clock.clock_play(120);
        // The position leaves (0, 0) at the first play tick after the hold; the 500 ms limit keeps
        // a clock that does not start from hanging the test.
        while (state.transport().absolute() == 0 &&
               Steady::now() - play < std::chrono::milliseconds(500))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        delays.push_back(std::chrono::duration<double, std::milli>(Steady::now() - play).count());
    }
    clock.clock_stop();
    // Sorted so that delays[1] is the median: one round upset by the machine's load does not fail
    // the test.
    std::sort(delays.begin(), delays.end());
    // Two tempo-120 ticks and the hand-over; a 55 ms idle sleep would show.
    EXPECT_LT(delays[1], 12) << delays[0] << " " << delays[1] << " " << delays[2];
}

}  // namespace
}  // namespace seq::clock
