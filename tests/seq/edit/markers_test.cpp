/*
 * Checks the commands on a song's marks and positions: the joker list, the punch range, track
 * loops, the event filter and the moves in the global view. The joker and punch tests need only a
 * SongState, whose transport position decides which jokers a command finds, shifts or deletes.
 * Loops and moves need a song with a filled track, because their results depend on its length and
 * events.
 */
#include "seq/edit/markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::SongPosition;
using song::SongState;
using testing::EditTest;
using testing::set_track;

// Comparing the whole list as a vector checks order and duplicates as well as content.
std::vector<int> jokers_of(const SongState& s) { return std::vector<int>(s.jokers.begin(), s.jokers.end()); }

TEST(Jokers, NextPreviousAndTranspose) {
    SongState s;
    s.jokers.add(8);
    s.jokers.add(16);
    s.set_transport(12, 0);
    EXPECT_EQ(joker_next(s, 4), (SongPosition{16, 0}));
    EXPECT_EQ(joker_previous(s), (SongPosition{8, 0}));
    // Only jokers at or after the position shift: from beat 12, 16 goes to 20 and 8 stays. The
    // table below relies on the list being 8 and 20.
    joker_right(s, 4);
    EXPECT_EQ(jokers_of(s), (std::vector<int>{8, 20}));

    const struct {
        int beat, tick;
        std::optional<SongPosition> next, previous;
    } cases[] = {
        {0, 0, SongPosition{8, 0}, SongPosition{0, 0}},    // before the first: previous is beat 0
        {8, 0, SongPosition{20, 0}, SongPosition{0, 0}},   // on the first
        {20, 0, std::nullopt, SongPosition{8, 0}},
        {20, 5, std::nullopt, SongPosition{20, 0}},        // just past the last: back to it
        {30, 0, std::nullopt, SongPosition{20, 0}},
    };
    for (const auto& c : cases) {
        s.set_transport(c.beat, c.tick);
        EXPECT_EQ(joker_next(s, 4), c.next) << c.beat << ":" << c.tick;
        EXPECT_EQ(joker_previous(s), c.previous) << c.beat << ":" << c.tick;
    }
    EXPECT_EQ(joker_goto(s, 0), (SongPosition{8, 0}));
    EXPECT_EQ(joker_goto(s, 25), (SongPosition{20, 0}));  // shorter list: the last
}

TEST(Jokers, NoJokersNoMove) {
    SongState s;
    s.set_transport(12, 0);
    EXPECT_EQ(joker_next(s, 4), std::nullopt);
    // With no jokers even previous has no answer, whereas a list whose jokers all lie ahead gives
    // beat 0.
    EXPECT_EQ(joker_previous(s), std::nullopt);
    EXPECT_EQ(joker_goto(s, 3), std::nullopt);
}

// A shift can move part of the list past a joker that stays: 6 - 8 clamps to 0 and lands before 2,
// so the list has to be put back in order.
TEST(Jokers, LeftTransposeKeepsTheListAscending) {
    SongState s;
    for (int b : {2, 6, 9999}) s.jokers.add(b);
    s.set_transport(5, 0);
    joker_left(s, 8);  // 6 -> 0 goes below 2; 9999 -> 9991
    EXPECT_EQ(jokers_of(s), (std::vector<int>{0, 2, 9991}));
    s.set_transport(0, 0);
    // From beat 0 all three jokers move, and 9991 + 16 clamps to the last beat, 9999.
    joker_right(s, 16);
    EXPECT_EQ(jokers_of(s), (std::vector<int>{16, 18, 9999}));
}

TEST(Jokers, JokersPushedOntoOneBeatAllStay) {
    SongState s;
    for (int b : {3, 5}) s.jokers.add(b);
    s.set_transport(0, 0);
    joker_left(s, 8);  // both clamp to beat 0: two letters on one beat
    EXPECT_EQ(jokers_of(s), (std::vector<int>{0, 0}));
    s.set_transport(0, 0);
    joker_insert(s);  // a third on the same beat
    EXPECT_EQ(s.jokers.size(), 3);
}

TEST(Jokers, InsertDeleteAndClear) {
    SongState s;
    for (int b = 0; b < 26; ++b) {
        s.set_transport(b * 10, 0);
        joker_insert(s);
    }
    EXPECT_EQ(s.jokers.size(), 26);
    s.set_transport(999, 0);
    // The list holds 26 jokers, and an insert beyond that changes nothing.
    joker_insert(s);
    EXPECT_EQ(s.jokers.size(), 26);  // full
    joker_clear(s);
    joker_insert(s);
    EXPECT_EQ(jokers_of(s), (std::vector<int>{999}));

    // Delete removes the jokers in the position's unit.
    joker_clear(s);
    for (int b : {3, 4, 5, 8}) s.jokers.add(b);
    s.set_transport(6, 0);
    // Units are aligned to multiples of their size, so position 6 with unit 4 covers beats 4 to 7:
    // 4 and 5 go, 3 and 8 stay.
    joker_delete(s, 4);
    EXPECT_EQ(jokers_of(s), (std::vector<int>{3, 8}));
    s.set_transport(3, 0);
    joker_delete(s, 1);
    EXPECT_EQ(jokers_of(s), (std::vector<int>{8}));
}

// Punch-out stays at least one beat after punch-in. An in of 20 pushes out from 10 to 21; an in of
// 9999 is held at 9998 to leave out the last beat.
TEST(Punch, RangeIsKeptOrdered) {
    SongState s;
    s.punch_out = 10;
    punch_set_in(s, 20);
    EXPECT_EQ(s.punch_in, 20);
    EXPECT_EQ(s.punch_out, 21);
    punch_set_in(s, 9999);
    EXPECT_EQ(s.punch_in, 9998);
    EXPECT_EQ(s.punch_out, 9999);
    punch_set_out(s, 4);
    EXPECT_EQ(s.punch_out, 9999);  // not above punch-in: follows it
    EXPECT_EQ(punch_toggle(s).info, Info::punch_on);
    EXPECT_TRUE(s.punch_on);
    EXPECT_EQ(punch_toggle(s).info, Info::punch_off);
}

using Loops = EditTest;

// The length is the track's beats plus the looped part times its repetitions. Looping from beat 4
// of 8 gives 8 + 4 * 2 = 16, and from beat 6 it gives 8 + 2 * 2 = 12.
TEST_F(Loops, CommandsRecomputeTheSongLength) {
    set_track(song, 0, testing::empty_beats(0, 8) + "end");
    song.slots[0].loops = 0x82;  // off, 2 repetitions
    song.state.current_track = 0;
    loop_toggle(song);
    song.slots[0].looping_beat = 4;
    // The looping beat was written directly, so the length must be recomputed by an explicit call
    // here; loop_set and loop_all do it themselves.
    song.song_length();
    EXPECT_EQ(song.state.song_length, 8 + 4 * 2);
    EXPECT_EQ(loop_set(song, EditCursor{0, 6, 1}).info, Info::looping_beat_set);
    EXPECT_EQ(song.state.song_length, 8 + 2 * 2);
    loop_all(song, false);
    EXPECT_EQ(song.state.song_length, 8);
    for (int t = 0; t < song::TRACK_COUNT; ++t) EXPECT_FALSE(song.slots[t].looping_on());
    loop_all(song, true);
    // The length is 12 again because switching the loops off kept track 0's looping beat and
    // repetitions.
    EXPECT_EQ(song.state.song_length, 12);
    loop_set_all(song, EditCursor{0, 2, 1});
    for (int t = 0; t < song::TRACK_COUNT; ++t) EXPECT_EQ(song.slots[t].looping_beat, 2);
}

// Case matters: 'A' and 'a' pick different filters. Filters 0 to 6 stand for status 0x90 + 16 *
// filter, and 7 means no filter, with status 0. A key without a meaning, such as 'x', keeps the
// current filter.
TEST(Filter, Keys) {
    const struct {
        int key, current, filter;
        std::uint8_t status;
    } cases[] = {{'n', 7, 0, 0x90}, {'A', 7, 1, 0xA0}, {'c', 7, 2, 0xB0}, {'p', 7, 3, 0xC0}, {'a', 7, 4, 0xD0},
                 {'b', 7, 5, 0xE0}, {'t', 7, 6, 0xF0}, {'f', 2, 7, 0},    {13, 2, 7, 0},      {'x', 2, 2, 0xB0}};
    for (const auto& c : cases) {
        EXPECT_EQ(filter_for_key(c.key, c.current), c.filter) << c.key;
        EXPECT_EQ(filter_status(filter_for_key(c.key, c.current)), c.status) << c.key;
    }
}

using Moves = EditTest;

// Moves by units land on multiples of the unit: alt_left from 9990 gives 9958, rounded down to
// 9956. Tab looks at the beats after the current one and lands on tick 0, so from beat 6 it passes
// over the note at 6:3 and, finding no other, goes one unit on.
TEST_F(Moves, GlobalViewKeys) {
    set_track(song, 0, "b0 | b1 | b2 | 9:C0 01 FF | b3 | b4 | b5 | b6 | 3:90 3C 64 | 9:80 3C 00 | b7 | b8 | b9 | end");
    const MoveGrid grid{4, 4, false};
    const MoveGrid zoomed{1, 4, true};
    const struct {
        GlobalMove move;
        SongPosition from;
        MoveGrid grid;
        int filter;
        SongPosition to;
    } cases[] = {
        {GlobalMove::home, {13, 5}, grid, 7, {0, 0}},
        {GlobalMove::right, {5, 7}, grid, 7, {8, 0}},
        {GlobalMove::left, {2, 0}, grid, 7, {0, 0}},
        {GlobalMove::ctrl_right, {0, 0}, grid, 7, {32, 0}},
        {GlobalMove::ctrl_right, {0, 0}, zoomed, 7, {4, 0}},
        {GlobalMove::alt_right, {0, 0}, zoomed, 7, {32, 0}},
        {GlobalMove::alt_left, {9990, 0}, grid, 7, {9956, 0}},
        {GlobalMove::end, {0, 0}, grid, 7, {12, 0}},           // 10 beats, rounded up
        {GlobalMove::tab, {0, 0}, zoomed, 0, {6, 0}},          // next note
        {GlobalMove::tab, {0, 0}, zoomed, 3, {2, 0}},          // next program change
        {GlobalMove::tab, {6, 0}, zoomed, 0, {7, 0}},          // none after: one unit on
        {GlobalMove::tab, {0, 0}, zoomed, 7, {2, 0}},          // no filter: any event
        {GlobalMove::shift_tab, {9, 0}, zoomed, 3, {2, 0}},
        {GlobalMove::shift_tab, {6, 0}, zoomed, 0, {5, 0}},    // the note at 6 is not before
        {GlobalMove::right, {9999, 0}, grid, 7, {9999, 0}},     // unchanged: not rounded
    };
    for (const auto& c : cases) {
        const SongPosition to = global_move(song, c.move, c.from, 0, c.grid, c.filter);
        EXPECT_EQ(to, c.to) << int(c.move) << " from " << c.from.beat << ":" << c.from.tick;
    }
    EXPECT_EQ(global_move(song, GlobalMove::end, {0, 0}, 5, grid, 7), (SongPosition{9996, 0}));  // empty track: 9999 rounded
}

}  // namespace
}  // namespace seq::edit
