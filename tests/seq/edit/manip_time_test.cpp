/*
 * Checks the commands that move, stretch or join notes in time, by building a track from text,
 * running a command on a block and comparing the track's text afterwards. A beat has 192 ticks,
 * and a block is a track, a first beat and an end beat that is not included. Most cases are rows
 * of one table; the tests after it cover what a row cannot state, such as the count of unmoved
 * notes, repeatability under a fixed seed and a very long track.
 */
#include "seq/edit/manip_time.h"

#include <gtest/gtest.h>

#include <functional>

#include "seq/edit/manip_length.h"
#include "manip_cases.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using TimeManips = testing::ManipTest;

constexpr int T = 1;

// Arguments 4, 0, 50 ask for four grid points a beat, none of the old deviation kept and an even
// grid. The wrapper drops the unmoved count that quantize also returns.
EditResult q(song::Song& s, const ManipBlock& b, int n, int r, int w) { return quantize(s, b, n, r, w).result; }

// Quantizing takes the note-on to the nearest grid point and shifts the note-off by the same
// amount: with points 48 ticks apart, 50 goes to 48 and its note-off from 60 to 58. Tick 24,
// midway between 0 and 48, goes to the earlier point. Keeping 50 % of the deviation turns 58, ten
// past 48, into 53. A note belongs to the block by its note-on, so its note-off may lie past the
// block's end.
TEST_F(TimeManips, Table) {
    // The note-off's tick counts in a note's length, so scaling works on off - on + 1. At 200 %, a
    // note from 0 to 95 grows from 96 to 192 ticks and ends on 191. At 50 %, one from 0 to 20
    // shrinks from 21 to 10 ticks and ends on 9; the other note of that key then starts at 5,
    // inside the first, and is dropped although its channel differs. Legato ends a note its gap
    // before the next start, as in 96 - 1 = 95.
    run_cases(T, {
        // --- quantize ---
        {"quantize to quarters of a beat",
         "b0 | 23:90 3C 64 | 24:90 3D 64 | 30:80 3C 00 | 31:80 3D 00 | 50:90 3E 64 | 60:80 3E 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return q(s, b, 4, 0, 50); }, Info::quantized,
         "b0 | 0:90 3C 64 | 0:90 3D 64 | 7:80 3C 00 | 7:80 3D 00 | 48:90 3E 64 | 58:80 3E 00 | end"},
        {"quantize keeping half the deviation", "b0 | 58:90 3C 64 | 60:80 3C 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return q(s, b, 4, 50, 50); }, Info::quantized,
         "b0 | 53:90 3C 64 | 55:80 3C 00 | end"},
        {"quantize across a beat, only notes begun in the block",
         "b0 | 190:90 3C 64 | b1 | 10:80 3C 00 | 11:90 3D 64 | 12:80 3D 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return q(s, b, 4, 0, 50); }, Info::quantized,
         "b0 | b1 | 0:90 3C 64 | 11:90 3D 64 | 12:80 3D 00 | 12:80 3C 00 | end"},
        {"a note with a swung point", "b0 | 40:90 3C 64 | 41:80 3C 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return q(s, b, 8, 0, 75); }, Info::quantized,
         "b0 | 36:90 3C 64 | 37:80 3C 00 | end"},
        // --- time expand ---
        {"expand 200 % from the block's begin", "b0 | b1 | b2 | b3 | b4 | 10:B0 07 64 | b5 | 0:90 3C 64 | 95:80 3C 00 | b6 | end",
         {T, 4, 6}, [](auto& s, auto& b, auto&) { return time_expand(s, b, 200); }, Info::expanded,
         "b0 | b1 | b2 | b3 | b4 | 20:B0 07 64 | b5 | b6 | 0:90 3C 64 | 191:80 3C 00 | end"},
        {"expand 50 % makes two notes of a key overlap: one is lost",
         "b0 | 0:90 3C 64 | 10:91 3C 64 | 20:80 3C 00 | 30:81 3C 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return time_expand(s, b, 50); }, Info::expanded_lost,
         "b0 | 0:90 3C 64 | 9:80 3C 00 | end"},
        // --- time glide ---
        {"glide back stops at 0", "b0 | 100:90 3C 64 | 110:80 3C 00 | 120:B0 07 64 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return time_glide(s, b, -191); }, Info::glided,
         "b0 | 0:B0 07 64 | 0:90 3C 64 | 10:80 3C 00 | end"},
        {"glide on across a beat", "b0 | 100:90 3C 64 | 110:80 3C 00 | 120:B0 07 64 | b1 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return time_glide(s, b, 100); }, Info::glided,
         "b0 | b1 | 8:90 3C 64 | 18:80 3C 00 | 28:B0 07 64 | end"},
        // --- legato, length change, unpedal, continuity ---
        {"legato with gap 1", "b0 | 0:90 3C 64 | 10:80 3C 00 | 96:90 3E 64 | 100:80 3E 00 | b1 | 0:90 40 64 | 5:80 40 00 | end",
         {T, 0, 2}, [](auto& s, auto& b, auto&) { return legato(s, b, 1); }, Info::legato_done,
         "b0 | 0:90 3C 64 | 95:80 3C 00 | 96:90 3E 64 | 191:80 3E 00 | b1 | 0:90 40 64 | 5:80 40 00 | end"},
        {"legato past a note of another key too close",
         "b0 | 0:90 3C 64 | 1:90 3E 64 | 5:80 3E 00 | 10:80 3C 00 | 50:90 40 64 | 60:80 40 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return legato(s, b, 2); }, Info::legato_done,
         "b0 | 0:90 3C 64 | 1:90 3E 64 | 48:80 3C 00 | 48:80 3E 00 | 50:90 40 64 | 60:80 40 00 | end"},
        {"length change doubles, cut before the next note of the key",
         "b0 | 0:90 3C 64 | 10:80 3C 00 | 15:90 3C 64 | 20:80 3C 00 | 40:90 3E 64 | 50:80 3E 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_lengths(s, b, 0, 200, 0, r); }, Info::lengths_changed,
         "b0 | 0:90 3C 64 | 14:80 3C 00 | 15:90 3C 64 | 26:80 3C 00 | 40:90 3E 64 | 61:80 3E 00 | end"},
        {"length change default: 48 ticks", "b0 | 0:90 3C 64 | 1:80 3C 00 | b1 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_lengths(s, b, 48, 0, 0, r); }, Info::lengths_changed,
         "b0 | 0:90 3C 64 | 47:80 3C 00 | b1 | end"},
        {"unpedal: the note lasts until the pedal's release",
         "b0 | 0:B0 40 7F | 10:90 3C 64 | 50:80 3C 00 | 150:B0 40 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return unpedal(s, b, false); }, Info::unpedalled,
         "b0 | 0:B0 40 7F | 10:90 3C 64 | 149:80 3C 00 | 150:B0 40 00 | end"},
        {"unpedal: until the key is struck again, pedal deleted",
         "b0 | 0:B0 40 7F | 10:90 3C 64 | 50:80 3C 00 | 90:90 3C 64 | 95:80 3C 00 | 150:B0 40 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return unpedal(s, b, true); }, Info::unpedalled,
         "b0 | 10:90 3C 64 | 89:80 3C 00 | 90:90 3C 64 | 149:80 3C 00 | end"},
        {"unpedal: a note released with the pedal up stays",
         "b0 | 10:90 3C 64 | 50:80 3C 00 | 60:B0 40 7F | 150:B0 40 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return unpedal(s, b, false); }, Info::unpedalled,
         "b0 | 10:90 3C 64 | 50:80 3C 00 | 60:B0 40 7F | 150:B0 40 00 | end"},
        {"continuity over a block past the track's end",
         "b0 | 0:90 3C 64 | 191:80 3C 00 | b1 | 0:90 3C 64 | 9:80 3C 00 | end", {T, 0, 50},
         [](auto& s, auto& b, auto&) { return block_continuity(s, b); }, Info::continuity_ok_selection,
         "b0 | 0:90 3C 64 | b1 | 9:80 3C 00 | end"},
        {"continuity rejoins a note split at two beats, one controller between",
         "b0 | 0:90 3C 64 | 191:80 3C 00 | 191:B0 07 64 | b1 | 0:90 3C 64 | 191:80 3C 00 | b2 | 0:90 3C 64 | "
         "9:80 3C 00 | b3 | 0:90 3D 64 | 1:80 3D 00 | end",
         {T, 0, 3}, [](auto& s, auto& b, auto&) { return block_continuity(s, b); }, Info::continuity_ok_selection,
         "b0 | 0:90 3C 64 | 191:B0 07 64 | b1 | b2 | 9:80 3C 00 | b3 | 0:90 3D 64 | 1:80 3D 00 | end"},
    });
}

// 10000 % multiplies positions by 100, so the note at beat 150 would start at beat 15000, past the
// last beat 9999. It is dropped, expanded_lost reports it, and its old beat stays behind empty.
TEST_F(TimeManips, ExpandPastBeat9999LosesTheNoteRatherThanWrapping) {
    set_track(song, T, "b0 | 0:90 3C 64 | 0:80 3C 00 | " + testing::empty_beats(1, 149) + "b150 | 0:90 3D 64 | 5:80 3D 00 | end");
    EXPECT_EQ(time_expand(song, ManipBlock{T, 0, 9999}, 10000).info, Info::expanded_lost);
    // The first note covers one tick, 0 to 0, and grows to 100 ticks, which puts its note-off on
    // 99.
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 99:80 3C 00 | " + testing::empty_beats(1, 150) + "end");
    expect_sound(T);
}

// Eight points a beat lie 24 ticks apart. Swing 75 puts the second point of each pair at 75 % of
// the pair's 48 ticks, so 24 becomes 36 and 72 becomes 84.
TEST(QuantizeGrid, SwingDelaysEverySecondPoint) {
    // Divisor 8, swing 75: each position goes to its nearest point of
    // 0, 36, 48, 84, 96, 132, 144, 180 (and 192).
    const int points[] = {0, 36, 48, 84, 96, 132, 144, 180, 192};
    for (int p = 0; p < 192; ++p) {
        int best = 0;
        for (int g : points)
            if (std::abs(g - p) < std::abs(best - p)) best = g;
        const std::int64_t got = quantized_position(p, 8, 0, 75);
        // Distances are compared instead of points because a tick midway has two right answers: 18
        // is equally far from 0 and 36. The check after it rejects a result that is as near but
        // off the grid.
        EXPECT_EQ(std::abs(got - p), std::abs(best - p)) << "tick " << p;
        EXPECT_NE(std::find(std::begin(points), std::end(points), got), std::end(points)) << "tick " << p;
    }
    EXPECT_EQ(quantized_position(std::int64_t{9000} * 192 + 50, 4, 0, 50), std::int64_t{9000} * 192 + 48);
}

// Tick 70 is nearer to 48 than to 96, but moving there would overlap two notes of one key. Such a
// note keeps its place and is counted in unmoved, while the info still reports quantized. The
// controller at tick 5 stays too, as it is not a note.
TEST_F(TimeManips, QuantizeKeepsANoteItCannotMoveExactlyWhereItWas) {
    // The second note's grid point 48 lies inside the first note of its key.
    set_track(song, T, "b0 | 0:90 3C 64 | 5:B0 07 64 | 60:80 3C 00 | 70:90 3C 50 | 90:80 3C 00 | end");
    const MoveResult r = quantize(song, ManipBlock{T, 0, 1}, 4, 0, 50);
    EXPECT_EQ(r.result.info, Info::quantized);
    EXPECT_EQ(r.unmoved, 1);
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 5:B0 07 64 | 60:80 3C 00 | 70:90 3C 50 | 90:80 3C 00 | end");
    expect_sound(T);
}

TEST_F(TimeManips, HumanizeWithAFixedSeedRepeatsAndKeepsEveryNote) {
    const char* track = "b0 | 0:90 3C 64 | 10:80 3C 00 | 48:90 3E 64 | 60:80 3E 00 | 96:90 40 64 | 100:80 40 00 | "
                        "b1 | 0:90 41 64 | 30:80 41 00 | end";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        set_track(song, T, track);
        // A new generator with the same seed restarts the same sequence; one shared by both runs
        // would give the second run other offsets.
        Random random(1234);
        const MoveResult r = humanize(song, ManipBlock{T, 0, 2}, 6, random);
        EXPECT_EQ(r.result.info, Info::humanized);
        expect_sound(T);
        if (run == 0) first = text(T);
        else EXPECT_EQ(text(T), first);
    }
    // Without this, a humanize that moved nothing would pass the repeat check.
    EXPECT_NE(first, std::string(track).substr(0));
    int notes = 0;
    for (int i = 0; i < song.slots[T].cells; ++i) notes += song.slots[T].events[i].is_note_on();
    EXPECT_EQ(notes, 4);
}

// The commands run in turn on one track, each on the result of the one before. Moving events
// neither adds nor drops cells, so the count taken at the start must hold after each step.
TEST_F(TimeManips, MovesWorkOnTheLargestTrack) {
    testing::fill_largest(song, T);
    const int cells = song.slots[T].cells;
    Random random(3);
    EXPECT_EQ(humanize(song, ManipBlock{T, 0, 5459}, 20, random).unmoved, 0);
    EXPECT_EQ(song.slots[T].cells, cells);
    EXPECT_EQ(quantize(song, ManipBlock{T, 0, 5459}, 4, 0, 50).unmoved, 0);
    EXPECT_EQ(song.slots[T].cells, cells);
    EXPECT_EQ(time_glide(song, ManipBlock{T, 0, 5459}, -50).info, Info::glided);
    EXPECT_EQ(song.slots[T].cells, cells);
    expect_sound(T);
    // Taken after the glide, so that the comparison below shows legato's own change, which the
    // unchanged cell count cannot.
    const std::string before = text(T);
    EXPECT_EQ(legato(song, ManipBlock{T, 0, 5459}, 1).info, Info::legato_done);
    EXPECT_EQ(song.slots[T].cells, cells);
    EXPECT_NE(text(T), before);
    expect_sound(T);
}

}  // namespace
}  // namespace seq::edit
