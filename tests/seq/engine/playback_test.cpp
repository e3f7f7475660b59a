#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace seq::engine {
namespace {

using testing::EngineBench;
using testing::Ev;
using testing::fill_track;
using Lines = std::vector<std::string>;

using Playback_ = EngineBench;

TEST_F(Playback_, EventsGoOutAtTheirTickWithDelay) {
    struct Case {
        int delay;
        int beat, tick;  // the event
        std::string sent_at;
    } cases[] = {
        {0, 1, 0, "1:0"},     {0, 1, 100, "1:100"}, {10, 1, 0, "1:10"},
        {-191, 2, 0, "1:1"},  // plays during the beat before
        {191, 1, 10, "2:9"},  {-5, 0, 3, "0:0"},   // already due at the pass start
    };
    for (const Case& c : cases) {
        song.delete_track_slot(0);
        fill_track(song, 0, 4, {{c.beat, c.tick, 0x90, 60, 100}});
        song.slots[0].delay = static_cast<std::int16_t>(c.delay);
        out.clear();
        start_pass(0);
        run_to(3, 191);
        stop_pass();
        EXPECT_EQ(out.lines, Lines{c.sent_at + " M 90 3C 64"}) << "delay " << c.delay << " at " << c.beat << ":" << c.tick;
    }
}

TEST_F(Playback_, ChannelTransposeAndClamps) {
    struct Case {
        int shown;  // track channel: 0 any, 1..16 MIDI, 17..32 FM
        int key_tr, vel_tr;
        Ev event;
        std::string sent;
    } cases[] = {
        {3, 0, 0, {0, 0, 0x95, 60, 100}, "M 92 3C 64"},   // fixed channel replaces the nibble
        {0, 0, 0, {0, 0, 0x95, 60, 100}, "M 95 3C 64"},   // any channel keeps the event's
        {17, 0, 0, {0, 0, 0x90, 60, 100}, "F 90 3C 64"},  // FM channel 17
        {32, 12, 0, {0, 0, 0x90, 60, 100}, "F 9F 48 64"},
        {1, 100, 0, {0, 0, 0x90, 60, 100}, "M 90 7F 64"},  // key clamped to 127
        {1, -100, 0, {0, 0, 0x90, 60, 100}, "M 90 00 64"},
        {1, 0, -127, {0, 0, 0x90, 60, 100}, "M 90 3C 01"},  // note-on velocity never below 1
        {1, 0, 0, {0, 0, 0x90, 60, 0}, "M 90 3C 01"},       // velocity 0 plays as 1
        {1, 0, -100, {0, 0, 0x80, 60, 50}, "M 80 3C 00"},   // note-off velocity may be 0
        {1, 5, 50, {0, 0, 0xB0, 7, 100}, "M B0 07 64"},     // controllers as stored
        {1, 0, 0, {0, 0, 0xC3, 5, 0}, "M C0 05"},           // program: one data byte
        {1, 0, 0, {0, 0, 0xD3, 9, 0}, "M D0 09"},
        {1, 0, 0, {0, 0, 0xE3, 1, 64}, "M E0 01 40"},
    };
    for (const Case& c : cases) {
        song.delete_track_slot(0);
        rt.notes.clear();  // as at start-up: no key left sounding by an earlier case
        fill_track(song, 0, 2, {c.event}, c.shown);
        song.slots[0].key_transpose = static_cast<std::int8_t>(c.key_tr);
        song.slots[0].velocity_transpose = static_cast<std::int8_t>(c.vel_tr);
        out.clear();
        start_pass(0);
        run_to(0, 5);
        stop_pass();
        EXPECT_EQ(out.bare(), Lines{c.sent}) << "channel " << c.shown << " status " << std::hex << c.event.status;
    }
}

TEST_F(Playback_, NoteOffReachesTheKeyItsNoteOnReached) {
    fill_track(song, 0, 3, {{0, 0, 0x90, 60, 100}, {1, 0, 0x80, 60, 0}, {2, 0, 0x90, 60, 100}});
    song.slots[0].key_transpose = 5;
    start_pass(0);
    run_to(0, 10);
    song.playlist[0].key_transpose = -7;  // changed while the note sounds
    run_to(2, 10);
    EXPECT_EQ(out.bare(), (Lines{"M 90 41 64", "M 80 41 00", "M 90 35 64"}));
}

TEST_F(Playback_, FiltersSkipTheirKinds) {
    std::vector<Ev> all = {{0, 0, 0x90, 60, 1},  {0, 1, 0xA0, 60, 2}, {0, 2, 0xB0, 1, 3},
                           {0, 3, 0xC0, 4, 0},   {0, 4, 0xD0, 5, 0},  {0, 5, 0xE0, 0, 6},
                           {0, 6, 0x80, 60, 0},  {0, 7, 0xF0, 90, 0xFF}};
    struct Case {
        std::uint8_t filters;
        Lines sent;
        int tempo;
    } cases[] = {
        {0x00, {"M 90 3C 01", "M A0 3C 02", "M B0 01 03", "M C0 04", "M D0 05", "M E0 00 06", "M 80 3C 00"}, 90},
        {0x7F, {"M 90 3C 01", "M A0 3C 02", "M B0 01 03", "M C0 04", "M D0 05", "M E0 00 06", "M 80 3C 00"}, 90},  // off
        {0x81, {"M A0 3C 02", "M B0 01 03", "M C0 04", "M D0 05", "M E0 00 06"}, 90},
        {0x84, {"M 90 3C 01", "M A0 3C 02", "M C0 04", "M D0 05", "M E0 00 06", "M 80 3C 00"}, 90},
        {0xBE, {"M 90 3C 01", "M 80 3C 00"}, 90},
        {0xC0, {"M 90 3C 01", "M A0 3C 02", "M B0 01 03", "M C0 04", "M D0 05", "M E0 00 06", "M 80 3C 00"}, 120},
    };
    for (const Case& c : cases) {
        song.delete_track_slot(0);
        fill_track(song, 0, 2, all);
        song.slots[0].filters = c.filters;
        song.state.current_tempo = 120;
        out.clear();
        clock.tempos.clear();
        start_pass(0);
        run_to(0, 20);
        stop_pass();
        EXPECT_EQ(out.bare(), c.sent) << "filters " << std::hex << int(c.filters);
        EXPECT_EQ(song.state.current_tempo.load(), c.tempo);
        // A tempo cell sets the timer rate even when its value is filtered out.
        EXPECT_EQ(clock.tempos, std::vector<int>{c.tempo});
    }
}

TEST_F(Playback_, TempoCellsAreClampedToTheTimersRange) {
    struct Case {
        int stored, tempo;
    } cases[] = {{0, 6}, {3, 6}, {6, 6}, {120, 120}, {239, 239}, {250, 239}};
    for (const Case& c : cases) {
        song.delete_track_slot(0);
        fill_track(song, 0, 2, {{0, 0, 0xF0, c.stored, 0xFF}});
        clock.tempos.clear();
        start_pass(0);
        run_to(0, 3);
        stop_pass();
        EXPECT_EQ(clock.tempos, std::vector<int>{c.tempo}) << "stored " << c.stored;
        EXPECT_EQ(song.state.current_tempo.load(), c.tempo);
        EXPECT_TRUE(out.lines.empty());
    }
}

TEST_F(Playback_, MutedAndSoloTracksAdvanceSilently) {
    fill_track(song, 0, 2, {{0, 0, 0x90, 60, 100}, {0, 5, 0xF0, 90, 0xFF}, {1, 0, 0x80, 60, 0}});
    fill_track(song, 1, 2, {{0, 0, 0x90, 62, 100}, {1, 0, 0x80, 62, 0}}, 2);
    song.slots[0].track_flags |= song::TF_MUTED;
    start_pass(0);
    run_to(1, 10);
    EXPECT_EQ(out.bare(), (Lines{"M 91 3E 64", "M 81 3E 00"}));
    EXPECT_TRUE(clock.tempos.empty()) << "a muted track's tempo is skipped too";
    run_to(3, 0);
    EXPECT_EQ(rt.playback.active_count(), 0) << "the muted entry reached its end";
    stop_pass();

    out.clear();
    start_pass(0, /*solo=*/0);  // the solo's muted bit is cleared, the others muted
    run_to(0, 10);
    EXPECT_EQ(out.bare(), Lines{"M 90 3C 64"});
    stop_pass();
}

TEST_F(Playback_, LoopRegionRepeatsItsCountThenFinishes) {
    // Beats 0 1 | 1 | 1: the note of beat 1 three times, then the end.
    fill_track(song, 0, 2, {{0, 0, 0x90, 1, 1}, {1, 0, 0x90, 2, 2}});
    song.slots[0].looping_beat = 1;
    song.slots[0].loops = 2;
    start_pass(0);
    run_to(6, 0);
    EXPECT_EQ(out.lines, (Lines{"0:0 M 90 01 01", "1:0 M 90 02 02", "2:0 M 90 02 02", "3:0 M 90 02 02"}));
    EXPECT_EQ(rt.playback.active_count(), 0);
    EXPECT_EQ(song.playlist[0].play_index, song::TRACK_FINISHED);
}

TEST_F(Playback_, LoopStartingAtTheEndRepeatsNothing) {
    fill_track(song, 0, 2, {{0, 0, 0x90, 1, 1}});
    start_pass(0);
    // A loop start on the end marker itself (a looping beat at or after the
    // end): no repetition, the track ends.
    song.playlist[0].loops = song::LOOPS_ENDLESS;
    song.playlist[0].loop_start = song::Song::find_end(song.slots[0].events);
    run_to(4, 0);
    EXPECT_EQ(out.bare(), Lines{"M 90 01 01"});
    EXPECT_EQ(rt.playback.active_count(), 0);
}

TEST_F(Playback_, EndlessLoopKeepsTimeBeyondSixteenBits) {
    fill_track(song, 0, 1, {{0, 0, 0x90, 7, 7}});
    song.slots[0].looping_beat = 0;
    song.slots[0].loops = song::LOOPS_ENDLESS;
    start_pass(65534);
    run_to(65538, 100);
    EXPECT_EQ(out.lines, (Lines{"65534:0 M 90 07 07", "65535:0 M 90 07 07", "65536:0 M 90 07 07",
                                "65537:0 M 90 07 07", "65538:0 M 90 07 07"}));
}

TEST_F(Playback_, TenVisitsPerTick) {
    // Twelve events at tick 0 of beat 1 on one track (parked on the first of
    // them since beat 0): ten in the first tick, the rest in the next.
    std::vector<Ev> evs;
    for (int i = 0; i < 12; ++i) evs.push_back({1, 0, 0xB0, i, 0});
    fill_track(song, 0, 3, evs);
    start_pass(0);
    run_to(1, 1);
    int first = 0, second = 0;
    for (const auto& l : out.lines) (l.rfind("1:0 ", 0) == 0 ? first : second)++;
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 2);
}

TEST_F(Playback_, ParkedEntriesCostAVisitEach) {
    // Forty tracks with a note at beat 1: at most ten visits a tick, so the
    // round-robin reaches every track within a few ticks, all of them once.
    for (int s = 0; s < 40; ++s) fill_track(song, s, 2, {{1, 0, 0x90, s, 1}});
    start_pass(1);
    run_to(1, 20);
    ASSERT_EQ(out.lines.size(), 40u);
    int last_tick = 0;
    for (const auto& l : out.lines) last_tick = std::stoi(l.substr(l.find(':') + 1));
    EXPECT_LE(last_tick, 8);
}

TEST_F(Playback_, EntriesReadAtMostFourBeatsAhead) {
    // A long run of empty beats parks after four beats ahead, so the other
    // track still gets its turn at its tick.
    fill_track(song, 0, 60, {{50, 0, 0x90, 1, 1}});
    fill_track(song, 1, 2, {{0, 1, 0x90, 2, 2}});
    start_pass(0);
    run_to(50, 0);
    EXPECT_EQ(out.lines, (Lines{"0:1 M 90 02 02", "50:0 M 90 01 01"}));
}

TEST_F(Playback_, CountDownPlaysNothingBeforeBeatZero) {
    fill_track(song, 0, 2, {{0, 0, 0x90, 60, 100}});
    std::int32_t start = countdown_start_beat(0, false, 4, 4);
    EXPECT_EQ(start, -4);
    EXPECT_EQ(countdown_start_beat(10, true, 4, 4), 6);
    EXPECT_EQ(countdown_start_beat(10, false, 4, 4), 10);
    start_pass(start);
    run_to(0, 5);
    EXPECT_EQ(out.lines, Lines{"0:0 M 90 3C 64"}) << "after exactly four beats";
}

TEST_F(Playback_, FinishedListVisitsNothing) {
    fill_track(song, 0, 1, {});
    fill_track(song, 1, 2, {{1, 50, 0x90, 1, 1}});
    start_pass(0);
    run_to(1, 40);
    EXPECT_EQ(rt.playback.active_count(), 1);
    run_to(1, 60);
    EXPECT_EQ(rt.playback.active_count(), 0);
    // Input and requests are still served.
    rt.live.set_record_track({0, 0, 0x00, 0, 0});
    input.push({0x90, 64, 90});
    out.clear();
    tick();
    EXPECT_EQ(out.bare(), Lines{"M 90 40 5A"});
}

}  // namespace
}  // namespace seq::engine
