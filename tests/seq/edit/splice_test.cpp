/*
 * Runs splice, which inserts or removes whole beats of a track, and compares the resulting cells
 * with track text. A request without a source inserts empty beats; with one, insert counts copies
 * of the source list, here the clipboard's. Three flags vary the work: cut_notes splits notes held
 * across the seam, seal_copies closes and reopens notes at the edges of each copy, and shift_loop
 * moves the looping beat. Later tests push against the beat, cell and pool limits, where a request
 * is either shortened or refused with the track left whole.
 */
#include "seq/edit/splice.h"

#include <gtest/gtest.h>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::EventCell;
using song::Song;
using testing::EditTest;
using testing::empty_beats;
using testing::set_track;
using testing::track_text;
using Splice = EditTest;

// Called while the request is being built, after set_track has filled the slot, so that the
// pointer refers to the current cells.
const EventCell* clipboard(const Song& song) { return song.slots[song::SLOT_CLIPBOARD].events; }

// A table's signed count: beats inserted when positive, deleted when negative.
SpliceRequest counted(int count, SpliceRequest rq) {
    // At most one of the two fields is set: 2 asks for two inserted beats, -2 for two removed
    // ones, and 0 leaves both at 0.
    if (count > 0)
        rq.insert = count;
    else
        rq.remove = -count;
    return rq;
}

constexpr int T = 0;  // the track the cases edit

struct Case {
    const char* name;
    const char* before;  // nullptr: a track without data
    int start;
    int count;
    // Passed on as cut_notes. It matters just when a note is held across the place of the splice.
    bool cut;
    const char* after;  // nullptr: the splice fails and the track is unchanged
};

// The start need not lie inside the track for an insertion: one beat at start 3 of a one-beat
// track first pads beats 1 and 2, giving four. A deletion needs its start to exist but may ask for
// too much: five beats from beat 1 of a three-beat track remove the two there are.
TEST_F(Splice, EmptyBeatsTable) {
    const Case cases[] = {
        {"insert inside", "b0 | b1 | b2 | end", 1, 2, false, "b0 | b1 | b2 | b3 | b4 | end"},
        {"insert at the end", "b0 | end", 1, 1, true, "b0 | b1 | end"},
        {"insert pads up to start", "b0 | end", 3, 1, false, "b0 | b1 | b2 | b3 | end"},
        {"count 0 only pads", "b0 | end", 3, 0, true, "b0 | b1 | b2 | end"},
        {"count 0 never cuts", "b0 | 0:90 3C 64 | b1 | 5:80 3C 00 | end", 1, 0, true,
         "b0 | 0:90 3C 64 | b1 | 5:80 3C 00 | end"},
        {"insert into a track without data", nullptr, 2, 1, true, "b0 | b1 | b2 | end"},
        {"delete from a track without data", nullptr, 0, -1, true, nullptr},
        {"delete at a beat the track lacks", "b0 | b1 | end", 2, -1, true, nullptr},
        {"delete runs to the end", "b0 | b1 | 3:B0 07 40 | b2 | end", 1, -5, true, "b0 | end"},
        // A note held from beat 3 to 6, beats 4..5 deleted: it ends at tick
        // 191 of beat 3 and starts again at tick 0 of the new beat 4 with the
        // release velocity of its note-off.
        {"delete splits a held note", "b0 | b1 | b2 | b3 | 0:90 3C 64 | b4 | b5 | b6 | 10:80 3C 40 | b7 | end", 4, -2,
         true, "b0 | b1 | b2 | b3 | 0:90 3C 64 | 191:80 3C 40 | b4 | 0:90 3C 40 | 10:80 3C 40 | b5 | end"},
        {"delete reopens a note begun inside", "b0 | b1 | 20:91 40 50 | b2 | 30:81 40 11 | end", 1, -1, true,
         "b0 | b1 | 0:91 40 11 | 30:81 40 11 | end"},
        {"delete closes a note ending inside", "b0 | 20:91 40 50 | b1 | 30:81 40 11 | b2 | end", 1, -1, true,
         "b0 | 20:91 40 50 | 191:81 40 11 | b1 | end"},
        {"insert with cut splits", "b0 | 0:90 3C 64 | b1 | 50:80 3C 20 | end", 1, 2, true,
         "b0 | 0:90 3C 64 | 191:80 3C 20 | b1 | b2 | b3 | 0:90 3C 20 | 50:80 3C 20 | end"},
        {"insert without cut spans", "b0 | 0:90 3C 64 | b1 | 50:80 3C 20 | end", 1, 2, false,
         "b0 | 0:90 3C 64 | b1 | b2 | b3 | 50:80 3C 20 | end"},
        {"a zero release reopens at velocity 1", "b0 | 0:90 3C 64 | b1 | b2 | 5:80 3C 00 | end", 1, -1, true,
         "b0 | 0:90 3C 64 | 191:80 3C 00 | b1 | 0:90 3C 01 | 5:80 3C 00 | end"},
        {"notes of other channels stay apart", "b0 | 0:90 3C 64 | 1:91 3C 64 | 2:81 3C 00 | b1 | 9:80 3C 10 | end",
         1, 1, true, "b0 | 0:90 3C 64 | 1:91 3C 64 | 2:81 3C 00 | 191:80 3C 10 | b1 | b2 | 0:90 3C 10 | 9:80 3C 10 | end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The song is shared by the rows, so the slot is emptied first. A row without a text then
        // starts from a track without data.
        song.slots[T].init();
        song.pool.run_free(T);
        if (c.before) set_track(song, T, c.before);
        const std::string before = track_text(song, T);
        const bool ok = splice(song, counted(c.count, {.slot = T, .start = c.start, .cut_notes = c.cut}));
        EXPECT_EQ(ok, c.after != nullptr);
        EXPECT_EQ(text(T), c.after ? c.after : before);
        // Soundness is asked after a refused splice as well as after a successful one.
        expect_sound(T);
    }
}

TEST_F(Splice, EmptyBeatsCarryTheNoteBitWhenNotesRunThrough) {
    set_track(song, T, "b0 | 0:90 3C 64 | b1 | 50:80 3C 20 | end");
    // Without cut_notes the note from beat 0 is left whole and now runs through both new beats.
    // Their marks must therefore carry the note bit, shown as 01, although no note cell lies in
    // them.
    ASSERT_TRUE(splice(song, {.slot = T, .start = 1, .insert = 2}));
    EXPECT_EQ(song::dump_track(song, T), "START B0 0:90,3C,64 B1{01} B2{01} B3 50:80,3C,20 END");
}

TEST_F(Splice, CopiesAreSealed) {
    // The clipboard's first note began before the copied beats, its last one
    // sounds past their end: every copy opens and closes both.
    set_track(song, song::SLOT_CLIPBOARD, "b0 | 10:80 3C 30 | 20:90 3E 50 | b1 | end");
    set_track(song, T, "b0 | b1 | end");
    ASSERT_TRUE(splice(song, {.slot = T,
                              .start = 1,
                              .insert = 2,
                              .source = clipboard(song),
                              .cut_notes = true,
                              .seal_copies = true}));
    // Two copies of two beats push the old beat 1 to beat 5. In each copy, key 3C is opened at
    // tick 0 with the velocity of its note-off, 30, and key 3E is closed at tick 191 of the copy's
    // last beat with the velocity of its note-on, 50.
    EXPECT_EQ(text(T),
              "b0 | b1 | 0:90 3C 30 | 10:80 3C 30 | 20:90 3E 50 | b2 | 191:80 3E 50 | "
              "b3 | 0:90 3C 30 | 10:80 3C 30 | 20:90 3E 50 | b4 | 191:80 3E 50 | b5 | end");
    expect_sound(T);
    // Summaries are recomputed over the pasted beats.
    EXPECT_EQ(song::dump_track(song, T).substr(0, 12), "START B0 B1{");
}

TEST_F(Splice, PasteIntoAnEmptyTrackPadsToTheCursor) {
    set_track(song, song::SLOT_CLIPBOARD, "b0 | 0:C0 05 FF | end");
    ASSERT_TRUE(splice(song, {.slot = T,
                              .start = 10,
                              .insert = 1,
                              .source = clipboard(song),
                              .cut_notes = true,
                              .seal_copies = true,
                              .shift_loop = true}));
    // The track has no data, so beats 0 to 9 are created empty and the copied beat becomes beat
    // 10.
    EXPECT_EQ(text(T), empty_beats(0, 10) + "b10 | 0:C0 05 FF | end");
    expect_sound(T);
}

TEST_F(Splice, CopiesStopBeforeBeat9998) {
    const struct {
        // The arguments are the start, the beats per copy and the copies wanted. A copy fits if
        // the beats end at 9997 or earlier: from 9990 one copy of four ends at 9994, but a second
        // would reach 9998. A copy of no beats counts as not fitting, which gives 0.
        int start, t, count, copies;
    } cases[] = {{0, 1, 20000, 9997}, {9990, 4, 5, 1}, {9994, 4, 1, 0}, {5, 0, 3, 0}, {0, 4, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(copies_that_fit(c.start, c.t, c.count), c.copies) << c.start << " " << c.t << " " << c.count;

    set_track(song, song::SLOT_CLIPBOARD, "b0 | b1 | b2 | b3 | end");
    ASSERT_TRUE(song.create_track(9990, T));
    // Five copies are asked for and one fits. Cutting the paste short still counts as success.
    ASSERT_TRUE(splice(song, {.slot = T,
                              .start = 9990,
                              .insert = 5,
                              .source = clipboard(song),
                              .cut_notes = true,
                              .seal_copies = true}));
    EXPECT_EQ(song.slots[T].beats, 9994);
    expect_sound(T);
}

TEST_F(Splice, AnEmptySourceInsertsNothing) {
    // A list with just its end has no beats to copy.
    set_track(song, song::SLOT_CLIPBOARD, "end");
    set_track(song, T, "b0 | 0:90 3C 64 | b1 | 9:80 3C 00 | end");
    // The call succeeds without doing anything: although cut_notes is set, the note held across
    // beat 1 isn't split.
    EXPECT_TRUE(splice(song, {.slot = T,
                              .start = 1,
                              .insert = 3,
                              .source = clipboard(song),
                              .cut_notes = true,
                              .seal_copies = true,
                              .shift_loop = true}));
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | b1 | 9:80 3C 00 | end");
}

TEST_F(Splice, BeatsPushedPast9999AreDroppedAndTheirNotesClosed) {
    // The track already has the largest number of beats, so each inserted beat pushes one off the
    // end.
    ASSERT_TRUE(song.create_track(10000, T));
    ASSERT_NE(song.insert_event(9998, 0, 0x90, 0x3C, 0x64, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(9999, 5, 0x80, 0x3C, 0x22, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(9999, 6, 0xB0, 0x07, 0x22, T, nullptr, true), nullptr);
    // The old beat 9999 is dropped together with the note-off and the controller in it. The note
    // that began in 9998 now begins in 9999 and would stay open, so it is closed at tick 191 with
    // the release velocity of the lost note-off, 22.
    ASSERT_TRUE(splice(song, {.slot = T, .start = 0, .insert = 1}));
    EXPECT_EQ(song.slots[T].beats, 10000);
    EXPECT_TRUE(text(T).ends_with("b9998 | b9999 | 0:90 3C 64 | 191:80 3C 22 | end")) << text(T).substr(text(T).size() - 80);
    expect_sound(T);

    // A note whose note-on went too, or that ended in time, needs nothing.
    ASSERT_TRUE(splice(song, {.slot = T, .start = 0, .insert = 2}));
    EXPECT_TRUE(text(T).ends_with("b9997 | b9998 | b9999 | end")) << text(T).substr(text(T).size() - 80);
    expect_sound(T);
}

TEST_F(Splice, LoopingBeatFollowsTheBeats) {
    const struct {
        int looping, start, count, after;
    } cases[] = {
        {16, 4, -4, 12},   // deleted before it
        {16, 12, -8, 12},  // deleted around it
        {16, 20, -4, 16},  // after it
        {16, 0, 3, 19},    // inserted before it
        {9998, 0, 5, 9999},  // clamped
    };
    // When a deletion covers the looping beat, that beat falls back to the start of the deletion:
    // removing beats 12 to 19 takes 16 to 12. A deletion wholly before it moves it down by the
    // number removed.
    for (const auto& c : cases) {
        ASSERT_TRUE(song.create_track(30, T));
        song.slots[T].loops = 2;
        song.slots[T].looping_beat = static_cast<std::uint16_t>(c.looping);
        ASSERT_TRUE(
            splice(song, counted(c.count, {.slot = T, .start = c.start, .cut_notes = true, .shift_loop = true})));
        EXPECT_EQ(song.slots[T].looping_beat, c.after) << c.looping << " " << c.start << " " << c.count;
    }
    // The shift follows what was inserted: a paste cut short moves it by the copies that fit.
    set_track(song, song::SLOT_CLIPBOARD, "b0 | b1 | b2 | b3 | end");
    ASSERT_TRUE(song.create_track(9995, T));
    song.slots[T].looping_beat = 9994;
    // Of three copies of four beats, one fits from beat 9990, so the looping beat moves by 4, from
    // 9994 to 9998, and not by 12.
    ASSERT_TRUE(splice(song, {.slot = T,
                              .start = 9990,
                              .insert = 3,
                              .source = clipboard(song),
                              .cut_notes = true,
                              .seal_copies = true,
                              .shift_loop = true}));
    EXPECT_EQ(song.slots[T].looping_beat, 9998);
    song.slots[T].loops = 0;  // no loops: no shift
    ASSERT_TRUE(splice(song, {.slot = T, .start = 0, .insert = 1, .cut_notes = true, .shift_loop = true}));
    EXPECT_EQ(song.slots[T].looping_beat, 9998);
}

TEST_F(Splice, TheLargestTrackRefusesToGrowAndStaysWhole) {
    testing::fill_largest(song, T);
    ASSERT_EQ(song.slots[T].cells, song::MAX_CELLS);
    expect_sound(T);
    const std::string before = text(T);
    // A single empty beat needs one more cell for its mark, which is already too many.
    EXPECT_FALSE(splice(song, {.slot = T, .start = 100, .insert = 1, .shift_loop = true}));
    set_track(song, song::SLOT_CLIPBOARD, "b0 | 0:90 30 64 | 1:80 30 00 | end");
    EXPECT_FALSE(splice(song, {.slot = T,
                               .start = 5000,
                               .insert = 1,
                               .source = clipboard(song),
                               .cut_notes = true,
                               .seal_copies = true,
                               .shift_loop = true}));
    EXPECT_EQ(text(T), before);
    // Removing a beat needs no growth, so it has to work even at the cell limit. The track ends up
    // three cells smaller.
    EXPECT_TRUE(splice(song, {.slot = T, .start = 5000, .remove = 1, .cut_notes = true, .shift_loop = true}));
    EXPECT_EQ(song.slots[T].cells, song::MAX_CELLS - 3);
    expect_sound(T);
}

TEST(SpliceSmallPool, AFullPoolRefusesBeforeTouchingTheTrack) {
    auto owner = testing::make_song(3);  // the clipboard's block and two for the track
    Song& song = *owner;
    // The 200 beat marks plus the start and end cells make 202.
    ASSERT_TRUE(song.create_track(200, T));  // 202 cells: two blocks
    // The note is held from beat 10 to beat 20, so a cut at beat 15 adds a note-off and a note-on
    // to the cells needed.
    ASSERT_NE(song.insert_event(10, 0, 0x90, 0x3C, 0x64, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(20, 0, 0x80, 0x3C, 0x00, T, nullptr, true), nullptr);
    // The refusal below depends on this: with a free block left, the track could simply grow.
    ASSERT_EQ(song.pool.free_blocks(), 0);
    const std::string before = track_text(song, T);
    // 60 beats more need a third block.
    EXPECT_FALSE(splice(song, {.slot = T, .start = 15, .insert = 60, .cut_notes = true, .shift_loop = true}));
    // The refusal must come before the held note is split, or the extra cells would show up here.
    EXPECT_EQ(track_text(song, T), before);
    EXPECT_EQ(song::check_track(song, T), "");
    // What fits in the blocks the track has still works.
    EXPECT_TRUE(splice(song, {.slot = T, .start = 15, .insert = 10, .cut_notes = true, .shift_loop = true}));
    // With the note's two cells the track had 204. Ten beats and the two cells of the cut make
    // 216, against 266 for the refused request.
    EXPECT_EQ(song::check_track(song, T), "");
    // The cut leaves two notes where there was one, and each needs its own note-off.
    EXPECT_EQ(testing::unpaired_note(song, T), "");
}

}  // namespace
}  // namespace seq::edit
