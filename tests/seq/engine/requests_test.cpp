// The foreground and the timer thread: requests go through the running task,
// waits end when it has served them or when it has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/engine_fixture.h"

namespace seq::engine {
namespace {

using testing::EngineBench;
using testing::Ev;
using testing::fill_track;
using testing::Stepping;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

using Requests_ = EngineBench;

TEST_F(Requests_, MessagesGoThroughTheRunningTaskOrStraightOut) {
    rt.post_message(0, 0x91, 60, 100);  // no task: at once
    EXPECT_EQ(out.bare(), Lines{"M 91 3C 64"});
    out.clear();
    start_idle();
    {
        // Once idle is running, a post waits for a step of that task, so the stepping timer has to
        // exist before the first post or the calls below would block.
        Stepping timer(rt.idle);
        rt.post_message(POST_FM, 0x92, 61, 101);
        rt.post_message(POST_RAW, MIDI_START, 0, 0);
        rt.post_fm_op(FmOp::channel_off, 5);
        // Each post returns once its message is out.
        EXPECT_EQ(out.lines.size(), 3u);
    }
    // The messages leave in posting order, each kind by its own route: POST_FM turns 0x92, 61, 101
    // into FL 92 3D 65, and POST_RAW sends the single byte FA.
    EXPECT_EQ(out.bare(), (Lines{"FL 92 3D 65", "R FA", "FMOP channel_off 5"}));
}

TEST_F(Requests_, WaitsEndWhenThePassEnds) {
    fill_track(song, 0, 4, {});
    start_pass(0);  // the engine serves requests, but no tick comes
    // Atomic because the foreground thread sets it while this thread reads it.
    std::atomic<bool> returned{false};
    std::thread foreground([&] {
        rt.hand_tempo(90);
        returned = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load()) << "waits for the engine";
    // This has to come before the join: nothing steps the engine here, so only the end of the pass
    // lets hand_tempo return.
    rt.playback.end();  // the pass is over
    foreground.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(rt.requests.tempo.load(), 0) << "an unserved hand-over is withdrawn";
    // The song takes the new tempo although the engine never served the request.
    EXPECT_EQ(song.state.current_tempo.load(), 90);
}

TEST_F(Requests_, UnservedMessageIsSentByTheCallerWhenTheTaskStops) {
    start_idle();
    std::thread foreground([&] { rt.post_message(0, 0x90, 1, 2); });
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(out.lines.empty());
    rt.idle.end();
    foreground.join();
    EXPECT_EQ(out.bare(), Lines{"M 90 01 02"}) << "sent once, by the caller";
    // A request still pending after the caller's own send would go out a second time in this step.
    idle_steps(1);
    EXPECT_EQ(out.lines.size(), 1u);
}

TEST_F(Requests_, TempoHandOverAndInjectedMessagesAreRecorded) {
    class Take final : public TakeRecorder {
    public:
        Lines cells;
        void pass_started(int) override {}
        bool recording() const override { return true; }
        void record_input(int, int, std::uint8_t, std::uint8_t, std::uint8_t) override {}
        void record_injected(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) override {
            cells.push_back(testing::LogOutput::hex(s) + " " + testing::LogOutput::hex(d1) + " " +
                            testing::LogOutput::hex(d2));
        }
    } take;
    fill_track(song, 0, 4, {});
    rt.playback.set_recorder(&take);
    start_pass(0);
    {
        Stepping timer(rt.playback);
        rt.hand_tempo(250);
        rt.post_message(POST_RECORD, 0xB3, 7, 99);
        rt.post_message(0, 0xB3, 10, 1);  // not recorded
    }
    // The tempo of 250 arrives as 239 (0xEF) at the clock and in the take, where it is a cell with
    // status F0, the tempo as first data byte and FF as second.
    EXPECT_EQ(clock.tempos, std::vector<int>{239});
    EXPECT_EQ(take.cells, (Lines{"F0 EF FF", "B3 07 63"}));
}

TEST_F(Requests_, PanicDuringAPassSilencesWhatTracksLeftSounding) {
    // With 0, panic sends two messages per channel instead of the four of PANIC_FULL, after
    // releasing what the tracks left on.
    rt.settings.panic = 0;
    fill_track(song, 0, 4, {{0, 0, 0x90, 60, 100}, {0, 1, 0xB0, 64, 127}, {0, 2, 0x90, 62, 100}}, 3);
    song.slots[0].key_transpose = 4;
    fill_track(song, 1, 4, {{0, 0, 0x95, 50, 100}}, 0);
    start_pass(0);
    run_to(0, 5);
    out.clear();
    {
        Stepping timer(rt.playback);
        rt.panic(0);
    }
    Lines sent = out.bare();
    ASSERT_GE(sent.size(), 4u);
    // Notes end as they were sent, not as they are stored: track 0 plays on channel 3 transposed
    // by 4, so keys 60 and 62 are released as 0x40 and 0x42 with status 82, and its held pedal
    // gets value 0. Track 1 has no fixed channel, so its note keeps channel 6 from status 0x95 and
    // ends with 85.
    EXPECT_EQ((Lines(sent.begin(), sent.begin() + 4)),
              (Lines{"M 82 40 64", "M 82 42 64", "M B2 40 00", "M 85 32 64"}));
    EXPECT_EQ(sent.size(), 4u + 16 * 2);
    // No key may still be marked as sounding on a channel once its note-off is out.
    for (const auto& slot : rt.notes.slots)
        for (const auto& k : slot.keys) ASSERT_EQ(k.channels, 0);
}

TEST_F(Requests_, MutingDuringAPassSilencesTheTrack) {
    fill_track(song, 0, 4, {{0, 0, 0x90, 60, 100}, {1, 0, 0x90, 61, 100}}, 1);
    start_pass(0);
    run_to(0, 5);
    out.clear();
    {
        Stepping timer(rt.playback);
        rt.set_track_muted(0, true);
    }
    EXPECT_TRUE(song.slots[0].is_muted());
    EXPECT_TRUE(song.playlist[0].is_muted());
    EXPECT_EQ(out.bare(), Lines{"M 80 3C 64"});
    // Runs past the second note at beat 1, which must add nothing to the one note-off above.
    run_to(1, 5);
    EXPECT_EQ(out.lines.size(), 1u) << "the muted track plays on silently";
}

TEST_F(Requests_, SettingsChangeKeepsTheSoloMuting) {
    fill_track(song, 0, 4, {{1, 0, 0x90, 60, 100}}, 1);
    fill_track(song, 1, 4, {{1, 0, 0x90, 61, 100}}, 2);
    start_pass(0, /*solo=*/0);
    run_to(0, 5);
    song.slots[1].key_transpose = 3;
    {
        Stepping timer(rt.playback);
        rt.update_entry(1, false);
    }
    EXPECT_EQ(song.playlist[1].key_transpose, 3);
    EXPECT_TRUE(song.playlist[1].is_muted()) << "the solo still mutes it";
    run_to(1, 5);
    // Track 1 would have sounded key 61 + 3 = 64 on channel 2; only the solo track's note comes
    // out.
    EXPECT_EQ(out.bare(), Lines{"M 90 3C 64"});
}

TEST_F(Requests_, SilenceRequestOfAnEntryIsServedAtItsNextVisit) {
    fill_track(song, 0, 4, {{0, 0, 0x90, 60, 100}, {2, 0, 0x90, 61, 100}}, 1);
    start_pass(0);
    run_to(0, 5);
    out.clear();
    song.playlist[0].silence_request = 1;
    run_to(2, 0);
    // Compared with times: the request set after tick 5 is served at tick 6. It ends the held note
    // once and does not mute, so the note at beat 2 still sounds.
    EXPECT_EQ(out.lines, (Lines{"0:6 M 80 3C 64", "2:0 M 90 3D 64"}));
    EXPECT_EQ(song.playlist[0].silence_request, 0);
}

}  // namespace
}  // namespace seq::engine
