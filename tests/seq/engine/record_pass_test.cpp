// Recording passes through the engine under the clock, driven by the manual
// timer: bytes arrive at chosen (beat, tick) positions, the take holds them
// there, the punch silences the old cells of the window, a drop-in checks
// the track it drops into, and in simulation the synthetic pattern lands in
// the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "support/engine_fixture.h"
#include "platform/clock/timer.h"
#include "record_fixture.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/clock/clock_control.h"
#include "seq/clock/clock_wiring.h"
#include "seq/song/check.h"
#include "support/take_merge.h"

namespace seq::engine {
namespace {

using testing::events_of;
using testing::fill_track;
using Lines = std::vector<std::string>;

// Hooks and input of the test: the fake input ring, or the simulated port.
struct RecordRig {
    explicit RecordRig(song::Song& song, InputSource& input, clock::ClockHooks* next = nullptr)
        : out(song.state), rt(song, out, services, input), hooks(rt, next), clock(timer, song.state, hooks) {
        clock.set_tasks(&rt.idle, &rt.playback);
    }
    testing::LogOutput out;
    platform::clock::ManualTimer timer;
    ClockServices services{clock};  // bound now, used once the clock exists
    Realtime rt;
    EngineHooks hooks;
    clock::Clock clock;
};

class RecordPass : public ::testing::Test {
protected:
    std::unique_ptr<song::Song> owner = testing::make_song();
    song::Song& song = *owner;
    testing::FakeInput input;
    std::unique_ptr<RecordRig> rig;
    Realtime* rt = nullptr;
    Recorder* rec = nullptr;

    void SetUp() override {
        rig = std::make_unique<RecordRig>(song, input);
        rt = &rig->rt;
        rec = &rt->recorder;
        rig->clock.set_card_present(true);
        rig->clock.clock_idle();
    }
    void TearDown() override { rig->clock.clock_stop(); }

    // What the pass does before clock_play: the record track, the PlayList,
    // the buffer from the top of the pool and the recorder; then the engine
    // starts one tick before (first, 0).
    void start(int slot, int mode, std::int32_t first, std::int32_t rec_start, std::int32_t rec_end = 9999,
               int capacity = -1) {
        rt->set_record_track(slot);
        song.state.pass_mode = mode;
        song.build_playlist(first);
        buffer = song.pool.top_take_up_to_128();
        ASSERT_GT(buffer.count, 0);
        const auto& track = song.slots[static_cast<std::size_t>(slot)];
        rec->prepare_pass(buffer, capacity < 0 ? take_capacity(track, buffer.count) : capacity, slot, rec_start,
                          rec_end, mode >= song::PASS_RECORD);
        song.state.set_transport(first - 1, song::TICKS_PER_BEAT - 1);
        rig->clock.clock_play(120);
        rig->timer.fire();  // the engine sets itself up; the hold is released
        ASSERT_TRUE(rt->playback.started());
    }
    // Ticks until the position is (beat, tick).
    void at(std::int32_t beat, int tick) {
        const std::int64_t target = std::int64_t(beat) * song::TICKS_PER_BEAT + tick;
        while (song.state.transport().absolute() < target) rig->timer.run(1);
    }
    // Bytes arriving at (beat, tick); the engine takes them at its next tick.
    void play(std::int32_t beat, int tick, std::initializer_list<int> bytes) {
        at(beat, tick);
        input.push(bytes, beat, tick);
        rig->timer.run(1);
    }
    // The stop, the take closed and (if asked) merged over start .. end, the
    // buffer given back. Returns the merge's result.
    edit::EditResult stop(int slot, std::int32_t end, bool merge = true) {
        rig->clock.clock_idle();
        const auto pos = song.state.transport();
        rec->close_take(pos.beat, pos.tick);
        take_text = testing::dump_cells(rec->take().cells(), rec->take().count());
        edit::EditResult r;
        if (merge)
            r = kolm_test::merge_take(*rec, song, slot, rec->record_start(), end,
                                      song.state.pass_mode == song::PASS_RECORD_APPEND);
        song.pool.top_give(rec->release());
        song.state.pass_mode = song::PASS_IDLE;
        EXPECT_EQ(song.pool.top(), song.pool.block_count());
        EXPECT_EQ(song::check_track(song, slot), "");
        return r;
    }

    // A track of `cells` cells: empty beats, then controllers in its last beat.
    void fill_cells(int slot, int cells) {
        ASSERT_TRUE(song.create_track(song::MAX_BEATS - 1, slot));
        song::EventCell* hint = nullptr;
        for (int n = song.slots[static_cast<std::size_t>(slot)].cells; n < cells; ++n)
            ASSERT_NE(hint = song.insert_event(song::MAX_BEATS - 2, 0, 0xB0, 1, 1, slot, hint, true), nullptr);
    }

    song::PoolBuffer buffer;
    std::string take_text;
};

TEST_F(RecordPass, TheTakeHoldsWhatWasPlayedWhereItWasPlayed) {
    fill_track(song, 0, 2, {}, 5);  // fixed to channel 5
    start(0, song::PASS_RECORD, 6, 10);  // a count-down of four beats
    play(8, 0, {0x92, 0x40, 0x50});      // held into the record start
    play(10, 20, {0xC2, 0x07});          // a program change keeps its channel
    play(10, 40, {0x92, 0x3C, 0x64});    // notes take the track's
    play(11, 0, {0x3C, 0x00});           // running status, velocity 0: a note-off
    play(11, 96, {0x82, 0x40, 0x30});
    at(12, 50);
    EXPECT_TRUE(stop(0, 13).ok());
    EXPECT_EQ(take_text,
              "START B5 B6 B7 B8 0:94,40,50 B9 B10 20:C2,07,FF 40:94,3C,64 B11 0:84,3C,00 96:84,40,30 B12 END");
    EXPECT_EQ(events_of(song, 0), "10.0:94,40,50 10.20:C2,07,FF 10.40:94,3C,64 11.0:84,3C,00 11.96:84,40,30");
    // Echoed to the record track's instrument on its channel.
    const Lines& lines = rig->out.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "10:41 M 94 3C 64"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "10:21 M C4 07"), lines.end());
}

TEST_F(RecordPass, InjectedMessagesAndTempoChangesAreRecordedWhereTheyWereServed) {
    start(0, song::PASS_RECORD, 0, 0);
    at(1, 10);
    rt->post_message(POST_RECORD, 0xB0, 7, 99);
    rt->hand_tempo(90);
    rt->post_message(0, 0xB0, 7, 1);  // not asked to be recorded
    at(2, 0);
    EXPECT_TRUE(stop(0, 3).ok());
    EXPECT_EQ(events_of(song, 0), "1.11:B0,07,63 1.12:F0,5A,FF");
}

// Each beat of the track holds a note from tick 100 to tick 50 of the next.
void fill_long_notes(song::Song& song, int beats) {
    std::vector<testing::Ev> ev;
    for (int b = 0; b + 1 < beats; ++b) {
        ev.push_back({b, 100, 0x90, 60 + b, 100});
        ev.push_back({b + 1, 50, 0x80, 60 + b, 0});
    }
    fill_track(song, 0, beats, ev, 1);
}

std::vector<std::string> note_ons_of(const Lines& lines) {
    std::vector<std::string> r;
    for (const auto& l : lines)
        if (l.find(" M 90 ") != std::string::npos) r.push_back(l);
    return r;
}

TEST_F(RecordPass, OverwritingMutesTheWindowAndSilencesWhatSoundsIntoIt) {
    fill_long_notes(song, 10);
    start(0, song::PASS_RECORD, 2, 4, 6);
    at(7, 0);
    EXPECT_TRUE(stop(0, 6, false).ok());
    // Beats 4 and 5 are not heard; the note sounding into beat 4 is released
    // there, and beat 6 plays again.
    EXPECT_EQ(note_ons_of(rig->out.lines), (Lines{"2:100 M 90 3E 64", "3:100 M 90 3F 64", "6:100 M 90 42 64"}));
    const Lines& lines = rig->out.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "4:0 M 80 3F 64"), lines.end());
}

TEST_F(RecordPass, AppendingKeepsTheTrackAudible) {
    fill_long_notes(song, 10);
    start(0, song::PASS_RECORD_APPEND, 2, 4, 6);
    at(7, 0);
    EXPECT_TRUE(stop(0, 6, false).ok());
    EXPECT_EQ(note_ons_of(rig->out.lines).size(), 5u);
}

TEST_F(RecordPass, APunchWindowKeepsOnlyItsBeats) {
    fill_track(song, 0, 8, {{3, 0, 0xB0, 7, 1}, {4, 0, 0xB0, 7, 2}, {6, 0, 0xB0, 7, 3}});
    start(0, song::PASS_RECORD, 2, 4, 6);
    play(3, 10, {0xB0, 1, 1});
    play(4, 10, {0xB0, 1, 2});
    play(5, 10, {0xB0, 1, 3});
    play(6, 10, {0xB0, 1, 4});
    at(7, 0);
    EXPECT_TRUE(stop(0, 6).ok());
    EXPECT_EQ(events_of(song, 0), "3.0:B0,07,01 4.10:B0,01,02 5.10:B0,01,03 6.0:B0,07,03");
}

TEST_F(RecordPass, AppendingMixesTheTakeIntoTheWindow) {
    fill_track(song, 0, 8, {{4, 0, 0x90, 60, 80}, {5, 100, 0x80, 60, 10}, {6, 0, 0xB0, 7, 3}});
    start(0, song::PASS_RECORD_APPEND, 2, 4, 6);
    play(4, 50, {0x90, 64, 90});
    play(5, 10, {0x80, 64, 20});
    at(7, 0);
    EXPECT_TRUE(stop(0, 6).ok());
    EXPECT_EQ(events_of(song, 0), "4.0:90,3C,50 4.50:90,40,5A 5.10:80,40,14 5.100:80,3C,0A 6.0:B0,07,03");
}

struct DropCase {
    const char* name;
    int flags;    // track_flags of slot 1 (TF_DATA: it gets 40 beats)
    bool append;
    bool punch;   // punch 0..5 on, the drop at beat 6
    int mode;     // pass_mode after the drop
    int error;
};

class DropIn : public RecordPass, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropIn, ChecksTheTrackItDropsInto) {
    const DropCase& c = GetParam();
    fill_track(song, 0, 40, {});
    if (c.flags & song::TF_DATA) fill_track(song, 1, 40, {});
    song.slots[1].track_flags |= static_cast<std::uint8_t>(c.flags & song::TF_ARCHIVED);
    song.state.punch_on = c.punch;
    song.state.punch_in = 0;
    song.state.punch_out = 5;
    start(0, song::PASS_PLAY, 0, 0);
    play(2, 0, {0x90, 60, 1});  // a play pass records nothing
    at(6, 0);
    rt->set_record_track(1);
    const RecordChoice choice = rec->drop_in(1, 6, c.append);
    EXPECT_EQ(choice.error, c.error);
    EXPECT_EQ(song.state.pass_mode.load(), c.mode);
    EXPECT_EQ(rec->records(), c.mode != song::PASS_PLAY);
    play(6, 10, {0x80, 60, 1});
    play(7, 20, {0x90, 62, 1});
    at(8, 0);
    EXPECT_TRUE(stop(1, 9, c.mode != song::PASS_PLAY).ok());
    if (c.mode == song::PASS_PLAY) {
        EXPECT_EQ(take_text, "START");
    } else {  // from the drop-in beat on, with no markers of the beats before
        EXPECT_EQ(take_text, "START B5 B6 10:80,3C,01 B7 20:90,3E,01 B8 0:80,3E,01 END");
        // The release of a key pressed before the drop-in gets its note-on
        // where the take begins.
        EXPECT_EQ(events_of(song, 1), "6.0:90,3C,01 6.10:80,3C,01 7.20:90,3E,01 8.0:80,3E,01");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropIn,
    ::testing::Values(DropCase{"overwriting", 0, false, false, song::PASS_RECORD, 0},
                      DropCase{"appending", song::TF_DATA, true, false, song::PASS_RECORD_APPEND, 0},
                      DropCase{"archived", song::TF_DATA | song::TF_ARCHIVED, false, false, song::PASS_PLAY,
                               ERROR_ARCHIVED},
                      DropCase{"appending to an empty track", 0, true, false, song::PASS_RECORD, ERROR_EMPTY_APPEND},
                      DropCase{"after the punch-out", 0, false, true, song::PASS_PLAY, ERROR_NOT_IN_PUNCH}),
    [](const ::testing::TestParamInfo<DropCase>& info) {
        std::string n;
        for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(RecordPass, ADropInTakesTheCapacityOfItsOwnTrack) {
    fill_track(song, 0, 4, {});
    ASSERT_TRUE(song.create_track(98, 1));  // 100 cells
    fill_cells(2, TRACK_RECORD_ROOM);  // no room at all
    start(0, song::PASS_PLAY, 0, 0);
    EXPECT_EQ(rec->capacity(), 128 * song::BLOCK_CELLS - TAKE_RESERVE);
    at(1, 0);
    EXPECT_EQ(rec->drop_in(2, 1, false).error, ERROR_NO_RECORDING);
    EXPECT_FALSE(rec->records());
    EXPECT_EQ(rec->drop_in(1, 1, false).error, 0);
    EXPECT_EQ(rec->capacity(), TRACK_RECORD_ROOM - 100);
    EXPECT_EQ(rec->drop_in(0, 1, false).capacity, TRACK_RECORD_ROOM - 100) << "a second Ctrl+R changes nothing";
    EXPECT_EQ(rec->record_slot(), 1);
    stop(1, 2, false);
}

TEST_F(RecordPass, AFullTakeStillEchoesAndClosesEveryHeldNote) {
    fill_track(song, 0, 4, {{2, 0, 0xB0, 7, 1}});
    start(0, song::PASS_RECORD, 0, 0, 9999, 16);
    for (int k = 0; k < 8; ++k) play(0, 10 + k, {0x90, 60 + k, 100});
    EXPECT_TRUE(rec->full());
    rig->out.clear();
    play(1, 0, {0x90, 70, 100});
    EXPECT_EQ(rig->out.bare(), Lines{"M 90 46 64"}) << "echoed though not recorded";
    at(2, 0);
    EXPECT_TRUE(stop(0, 3).ok());
    EXPECT_EQ(testing::orphan_note_ons(song, 0), 0);
    // The take ends with beat 0: the beats after it, which it never reached,
    // keep what they held.
    EXPECT_NE(events_of(song, 0).find("2.0:B0,07,01"), std::string::npos) << events_of(song, 0);
    EXPECT_LE(rec->take().count(), 16);
    EXPECT_EQ(take_text,
              "START B-1 B0 10:90,3C,64 11:90,3D,64 12:90,3E,64 13:90,3F,64 14:90,40,64 15:90,41,64 "
              "191:80,3C,64 191:80,3D,64 191:80,3E,64 191:80,3F,64 191:80,40,64 191:80,41,64 END");
}

// Without a card the port feeds a note pattern at ticks 16, 100 and 150 of
// every beat; a recording pass records it like any input.
TEST(RecordSimulation, TheSyntheticPatternLandsInTheTrack) {
    auto owner = testing::make_song();
    song::Song& song = *owner;
    shared::midi::MidiPort port;
    port.set_stamp_source(clock::song_stamp_source(song.state));
    ASSERT_TRUE(port.port_start());
    PortInput input(port, song.state);
    clock::SimulationHooks simulation(port);
    RecordRig rig(song, input, &simulation);
    rig.clock.set_card_present(false);
    rig.clock.clock_idle();

    fill_track(song, 0, 1, {});
    rig.rt.set_record_track(0);
    song.state.pass_mode = song::PASS_RECORD;
    song.build_playlist(0);
    const song::PoolBuffer buffer = song.pool.top_take_up_to_128();
    rig.rt.recorder.prepare_pass(buffer, take_capacity(song.slots[0], buffer.count), 0, 0, 9999, true);
    song.state.set_transport(-1, song::TICKS_PER_BEAT - 1);
    rig.clock.clock_play(120);
    rig.timer.run(3 * song::TICKS_PER_BEAT + 2);  // the first wake-up only sets the engine up
    rig.clock.clock_idle();
    const auto stop = song.state.transport();
    ASSERT_EQ(stop.beat, 3);
    rig.rt.recorder.close_take(stop.beat, stop.tick);
    EXPECT_TRUE(kolm_test::merge_take(rig.rt.recorder, song, 0, 0, stop.beat + 1, false).ok());
    song.pool.top_give(rig.rt.recorder.release());
    rig.clock.clock_stop();

    EXPECT_EQ(song::check_track(song, 0), "");
    // The first release has its note-on sealed at the take's start; the last
    // note ends at the stop.
    EXPECT_EQ(events_of(song, 0),
              "0.0:90,40,01 0.16:80,40,00 0.100:90,41,14 0.150:90,41,14 1.16:80,41,00 1.100:90,42,14 "
              "1.150:90,42,14 2.16:80,42,00 2.100:90,43,14 2.150:90,43,14 3.0:80,43,14");
}

}  // namespace
}  // namespace seq::engine
