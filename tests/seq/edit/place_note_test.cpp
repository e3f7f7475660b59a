/*
 * Places single notes into tracks written as text and checks both the reported Placement and the
 * cells left behind. Most cases are rows of one table: the loop sets up the slot, calls place_note
 * once and compares the text, where a row without an expected text demands an unchanged track. All
 * rows share the fixture's song, so each must set its slot up afresh. The remaining tests cover
 * what a row can't express: beat summaries, a track at its cell limit and a search hint.
 */
#include "seq/edit/place_note.h"

#include <gtest/gtest.h>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using PlaceNote = EditTest;

constexpr int T = 2;

struct Case {
    const char* name;
    const char* before;  // nullptr: a slot without cells
    // The note-off lands at the start plus length minus 1, carried over into later beats: tick 100
    // with length 300 ends at tick 399, which is beat 2, tick 15.
    NoteSpec note;
    // key_sounding means the key is already held, or starts, at the note's first tick; key_inside
    // means another note of the key starts later within its span. The two no_room values tell
    // which of the two cells could not be placed.
    Placement result;
    const char* after;  // nullptr: the track is unchanged
};

// Two rules show across the rows. A key counts as sounding whatever its channel, so a note on
// channel 5 blocks one on channel 0. A refusal must also undo what was done on the way, such as
// beats added past the end.
TEST_F(PlaceNote, Table) {
    const Case cases[] = {
        {"into an empty beat", "b0 | b1 | end", {0, 10, 20, 0, 60, 100, 64}, Placement::placed,
         "b0 | 10:90 3C 64 | 29:80 3C 40 | b1 | end"},
        {"after the cells of equal tick", "b0 | 10:B0 07 64 | 29:B0 0A 40 | end", {0, 10, 20, 2, 60, 100, 0},
         Placement::placed, "b0 | 10:B0 07 64 | 10:92 3C 64 | 29:B0 0A 40 | 29:82 3C 00 | end"},
        {"a length below 1 counts as 1", "b0 | end", {0, 5, -7, 0, 60, 100, 0}, Placement::placed,
         "b0 | 5:90 3C 64 | 5:80 3C 00 | end"},
        {"across beats", "b0 | b1 | b2 | end", {0, 100, 300, 0, 60, 100, 0}, Placement::placed,
         "b0 | 100:90 3C 64 | b1 | b2 | 15:80 3C 00 | end"},
        {"past the end adds beats", "b0 | end", {1, 0, 193, 0, 60, 100, 0}, Placement::placed,
         "b0 | b1 | 0:90 3C 64 | b2 | 0:80 3C 00 | end"},
        {"into a slot without cells", nullptr, {1, 0, 10, 0, 60, 100, 0}, Placement::placed,
         "b0 | b1 | 0:90 3C 64 | 9:80 3C 00 | end"},
        {"right after a note of the key", "b0 | 0:90 3C 64 | 9:80 3C 00 | end", {0, 10, 5, 0, 60, 100, 0},
         Placement::placed, "b0 | 0:90 3C 64 | 9:80 3C 00 | 10:90 3C 64 | 14:80 3C 00 | end"},
        {"another key may sound", "b0 | 0:90 3D 64 | 90:80 3D 00 | end", {0, 10, 5, 0, 60, 100, 0},
         Placement::placed, "b0 | 0:90 3D 64 | 10:90 3C 64 | 14:80 3C 00 | 90:80 3D 00 | end"},
        {"ending where the next note of the key starts is refused", "b0 | 20:90 3C 64 | 30:80 3C 00 | end",
         {0, 10, 11, 0, 60, 100, 0}, Placement::key_inside, nullptr},
        {"ending one tick before it fits", "b0 | 20:90 3C 64 | 30:80 3C 00 | end", {0, 10, 10, 0, 60, 100, 0},
         Placement::placed, "b0 | 10:90 3C 64 | 19:80 3C 00 | 20:90 3C 64 | 30:80 3C 00 | end"},
        {"key sounding at the start", "b0 | 0:90 3C 64 | b1 | 0:80 3C 00 | end", {0, 100, 10, 0, 60, 100, 0},
         Placement::key_sounding, nullptr},
        {"key sounding on another channel", "b0 | 0:95 3C 64 | b1 | 0:85 3C 00 | end", {0, 100, 10, 0, 60, 100, 0},
         Placement::key_sounding, nullptr},
        {"a note-on of the key at the same tick", "b0 | 10:90 3C 64 | 20:80 3C 00 | end", {0, 10, 5, 1, 60, 100, 0},
         Placement::key_sounding, nullptr},
        {"a note of the key inside, past the end of the track", "b0 | b1 | 50:93 3C 64 | 60:83 3C 00 | end",
         {0, 0, 400, 0, 60, 100, 0}, Placement::key_inside, nullptr},
        {"a refused note past the end takes its beats away", "b0 | 0:90 3C 64 | end", {3, 0, 5, 0, 60, 100, 0},
         Placement::key_sounding, nullptr},
        {"a note-off past beat 9999", "b0 | end", {9999, 100, 100, 0, 60, 100, 0}, Placement::no_room_off,
         nullptr},
        {"a beat past 9999", "b0 | end", {10000, 0, 1, 0, 60, 100, 0}, Placement::no_room_on, nullptr},
        {"a slot without cells stays so", nullptr, {0, 0, 200000000, 0, 60, 100, 0}, Placement::no_room_off,
         nullptr},
        // Done-marked cells of a manipulation at work are notes too.
        {"a marked note-on sounds", "b0 | 0:10 3C 64 | b1 | 0:80 3C 00 | end", {0, 100, 10, 0, 60, 100, 0},
         Placement::key_sounding, nullptr},
        {"a marked note-on inside", "b0 | 20:10 3C 64 | 30:00 3C 00 | end", {0, 10, 11, 0, 60, 100, 0},
         Placement::key_inside, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            set_track(song, T, c.before);
        } else {
            // Gives back the run an earlier row left before the slot is reset, so the row really
            // starts without cells.
            song.pool.run_free(T);
            song.init_slot(T);
        }
        const std::string before = text(T);
        const NotePlacement r = place_note(song, c.note, T);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(text(T), c.after ? c.after : before);
        // Some rows contain marked statuses such as 10 for 90. They are restored after the text
        // comparison, which expects the marks untouched, and before the check of the track.
        song.restore_status_marks(T);
        EXPECT_EQ(song::check_track(song, T), "");
        if (r.placed()) {
            ASSERT_NE(r.note_on, nullptr);
            ASSERT_NE(r.note_off, nullptr);
            // Following the pair from the returned note-on also shows that its pointer still holds
            // after the note-off was inserted.
            EXPECT_EQ(song::Song::find_note_off(r.note_on), r.note_off);
        } else {
            EXPECT_EQ(r.note_on, nullptr);
            if (!c.before) {
                // A refusal that comes only at the note-off must also return the run taken for the
                // new track body.
                EXPECT_FALSE(song.pool.has_run(T)) << "the slot keeps no run";
            }
        }
    }
}

TEST_F(PlaceNote, RecomputesTheSummariesOfTheNotesBeats) {
    set_track(song, T, "b0 | b1 | b2 | b3 | 0:B0 07 64 | end");
    song.recompute_summaries(0, 3, T, song::SUMMARY_ALL);
    // A length of 292 from tick 150 ends at tick 441, that is beat 2, tick 57.
    ASSERT_TRUE(place_note(song, {0, 150, 192 + 100, 0, 60, 100, 0}, T).placed());
    const song::EventCell* c = song.slots[T].events;
    std::string sums;
    for (int i = 0; i < song.slots[T].cells; ++i)
        if (c[i].is_beat_mark()) sums += std::to_string(c[i].beat_summary()) + " ";
    // Beat 1 has no cells of its own but reports the note, because the note sounds through it.
    // Beat 3 lies outside the note and keeps the value of its controller.
    EXPECT_EQ(sums, "1 1 1 4 ");  // the note sounds from beat 0 into beat 2
}

TEST_F(PlaceNote, RefusesAtTheCellLimitWithoutChange) {
    // The track is filled to the maximum number of cells, so even the note-on finds no place.
    testing::fill_largest(song, T);
    const std::string before = text(T);
    EXPECT_EQ(place_note(song, {5, 120, 10, 0, 61, 100, 0}, T).result, Placement::no_room_on);
    EXPECT_EQ(text(T), before);
}

TEST_F(PlaceNote, RefusesANoteOffThatFindsNoRoom) {
    // One cell short of the limit: the note-on fits, its note-off does not.
    testing::fill_largest(song, T);
    // The very last cell is the end mark, so the controller is the second from the end. Removing
    // it frees exactly one cell.
    song::EventCell* last = song.slots[T].events + song.slots[T].cells - 2;  // the controller
    ASSERT_TRUE(song.remove_cell(last, T));
    const std::string before = text(T);
    // The note-on has already gone in when the note-off is refused, so it must be taken out again
    // for the text to match.
    EXPECT_EQ(place_note(song, {5, 120, 10, 0, 61, 100, 0}, T).result, Placement::no_room_off);
    EXPECT_EQ(text(T), before);
}

TEST_F(PlaceNote, AHintInsideTheTrackGivesTheSameResult) {
    set_track(song, T, "b0 | 0:90 3C 64 | 9:80 3C 00 | b1 | b2 | 5:B0 07 00 | end");
    // Cells 0 to 3 are the start cell, the mark of beat 0 and the two note cells. The hint lies
    // before the target at beat 2, tick 5, and must not change where the note goes: still behind
    // the controller of equal tick.
    song::EventCell* hint = song.slots[T].events + 4;  // beat 1's marker
    ASSERT_TRUE(place_note(song, {2, 5, 10, 0, 62, 90, 1}, T, hint).placed());
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 9:80 3C 00 | b1 | b2 | 5:B0 07 00 | 5:90 3E 5A | 14:80 3E 01 | end");
}

}  // namespace
}  // namespace seq::edit
