// The engine under the real clock, driven by the manual timer: a whole pass
// from clock_play to clock_idle, the tick routine's hooks, and foreground
// services whose waits drive the timer.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "platform/clock/timer.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/clock/clock_control.h"

namespace seq::engine {
namespace {

using testing::fill_track;
using Lines = std::vector<std::string>;

class ClockedPass : public ::testing::Test {
protected:
    std::unique_ptr<song::Song> owner = testing::make_song();
    song::Song& song = *owner;
    testing::LogOutput out{song.state};
    testing::FakeInput input;
    platform::clock::ManualTimer timer;
    ClockServices services{clock};  // bound now, used once the clock exists
    Realtime rt{song, out, services, input};
    EngineHooks hooks{rt};
    clock::Clock clock{timer, song.state, hooks};

    void SetUp() override {
        clock.set_tasks(&rt.idle, &rt.playback);
        clock.clock_idle();
    }
    void TearDown() override { clock.clock_stop(); }

    void play_from(std::int32_t beat, int tempo) {
        song.build_playlist(beat);
        song.state.pass_mode = song::PASS_PLAY;
        song.state.set_transport(beat - 1, song::TICKS_PER_BEAT - 1);
        clock.clock_play(tempo);
    }
};

TEST_F(ClockedPass, PassFromClockPlayToClockIdle) {
    fill_track(song, 0, 4, {{0, 0, 0x90, 60, 100}, {1, 96, 0x80, 60, 0}, {2, 0, 0xF0, 60, 0xFF}}, 2);
    song.slots[0].initial_patch = 4;
    rt.settings.metronome = METRO_MIDI;
    rt.send_all_initial_settings();  // the idle task sends it; the wait drives the timer
    EXPECT_EQ(out.bare(), Lines{"M C1 04"});
    out.clear();

    play_from(0, 120);
    EXPECT_EQ(rt.serving(), Serving::engine);
    timer.run(3 * song::TICKS_PER_BEAT);
    EXPECT_EQ(out.lines, (Lines{"0:0 M 91 3C 64", "0:1 M 9F 25 7F", "0:1 M 8F 25 7F", "1:1 M 9F 25 50",
                                "1:1 M 8F 25 50", "1:96 M 81 3C 00", "2:1 M 9F 25 50", "2:1 M 8F 25 50"}));
    EXPECT_EQ(song.state.current_tempo.load(), 60);
    EXPECT_EQ(clock.divisor(), 372868u / 60) << "the tempo cell set the timer rate";

    rt.hand_tempo(200);  // the engine takes it at its next tick
    EXPECT_EQ(clock.divisor(), 372868u / 200);

    clock.clock_idle();
    EXPECT_EQ(rt.serving(), Serving::idle);
    out.clear();
    rt.post_message(0, 0x90, 1, 1);
    EXPECT_EQ(out.bare(), Lines{"M 90 01 01"});
}

TEST_F(ClockedPass, ChaseDuringAPassHandsTheTempoOver) {
    fill_track(song, 0, 8, {{1, 0, 0xF0, 90, 0xFF}, {3, 0, 0xB0, 7, 33}}, 1);
    play_from(4, 120);
    timer.run(10);
    out.clear();
    rt.chase(4);
    EXPECT_EQ(out.bare(), (Lines{"M B0 07 21", "M C0 00", "M E0 00 40"}));
    EXPECT_EQ(song.state.current_tempo.load(), 90);
    EXPECT_EQ(clock.divisor(), 372868u / 90);
}

}  // namespace
}  // namespace seq::engine
