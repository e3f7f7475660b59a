// Single notes and events edited as the Note and Event views do.
#include <gtest/gtest.h>

#include "seq/edit/event_edit.h"
#include "seq/edit/note_edit.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using NoteEdit = EditTest;
using EventEdit = EditTest;

constexpr int T = 1;

// Using the tick as both ends of the search range finds a note that starts exactly there.
FoundNote note_of(song::Song& song, std::int32_t beat, int tick, int key) { return find_note(song, T, beat, tick, tick, key); }

TEST_F(NoteEdit, InsertTwiceAtOneCursorRefusesTheSecond) {
    // The fields are beat, tick, length, channel, key, velocity and release velocity. A length
    // counts both end ticks: 48 from tick 0 puts the note-off at tick 47.
    const NoteSpec n{0, 0, 48, 0, 60, 100, 64};
    EXPECT_EQ(insert_note(song, T, n).info, Info::note_inserted);
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 47:80 3C 40 | end");  // a slot without cells got its body
    EXPECT_EQ(insert_note(song, T, n).error, Error::unable_to_insert);
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 47:80 3C 40 | end");
    // A note-on never gets velocity 0: it would read as a note-off.
    EXPECT_TRUE(insert_note(song, T, {0, 100, 10, 0, 62, 0, 0}).ok());
    EXPECT_EQ(note_of(song, 0, 100, 62).velocity, 1);
}

TEST_F(NoteEdit, MoveResizeAndARefusalThatPutsTheNoteBackInPlace) {
    // The note-on sits between two controllers of the same tick. A refusal that took it out and
    // inserted it again behind its equals would change this order and fail the text comparison.
    set_track(song, T, "b0 | 0:B0 07 64 | 0:90 3C 64 | 0:B0 0A 40 | 47:80 3C 20 | b1 | 0:90 3C 50 | 10:80 3C 00 | end");
    const std::string before = text(T);
    // Onto the next note of the key: refused, and the cells are where they were.
    EXPECT_EQ(move_note(song, T, note_of(song, 0, 0, 60), 0, 180, 48, false).error, Error::unable_to_move);
    EXPECT_EQ(text(T), before);
    // From tick 2 a length of 400 would end at tick 401, beyond the next note-on of the key at
    // tick 192.
    EXPECT_EQ(move_note(song, T, note_of(song, 0, 0, 60), 0, 2, 400, true).error, Error::unable_to_resize);
    EXPECT_EQ(text(T), before);
    EXPECT_EQ(move_note(song, T, note_of(song, 0, 0, 60), 0, 96, 48, false).info, Info::note_moved);
    EXPECT_EQ(text(T), "b0 | 0:B0 07 64 | 0:B0 0A 40 | 96:90 3C 64 | 143:80 3C 20 | b1 | 0:90 3C 50 | 10:80 3C 00 | end");
    // From tick 96 a length of 96 ends at tick 191, the last tick before the next note of the key,
    // so it just fits.
    EXPECT_EQ(move_note(song, T, note_of(song, 0, 96, 60), 0, 96, 96, true).info, Info::note_length_changed);
    EXPECT_EQ(note_of(song, 0, 96, 60).length(), 96);
    expect_sound(T);
}

TEST_F(NoteEdit, KeyChangesOnlyWhereTheNewKeyIsFree) {
    // Key 62 sounds from before the note of 60 and ends inside it; key 64 starts inside it.
    set_track(song, T, "b0 | 0:90 3E 64 | 10:90 3C 64 | 20:80 3E 00 | 30:90 40 64 | 40:80 40 00 | 90:80 3C 00 | end");
    // One lookup serves all three calls, since the two refusals leave the note and its cells as
    // they were.
    const FoundNote n = note_of(song, 0, 10, 60);
    EXPECT_EQ(change_note_key(song, T, n, 62).error, Error::unable_to_pitch);
    EXPECT_EQ(change_note_key(song, T, n, 64).error, Error::unable_to_pitch);
    // Both cells of the pair must get the new key, 65 or hex 41; otherwise the note-off would no
    // longer match its note-on.
    EXPECT_EQ(change_note_key(song, T, n, 65).info, Info::note_key_changed);
    EXPECT_EQ(text(T), "b0 | 0:90 3E 64 | 10:90 41 64 | 20:80 3E 00 | 30:90 40 64 | 40:80 40 00 | 90:80 41 00 | end");
}

TEST_F(NoteEdit, VelocitiesChannelAndDelete) {
    set_track(song, T, "b0 | 10:90 3C 64 | b1 | 90:80 3C 00 | end");
    const FoundNote n = note_of(song, 0, 10, 60);
    // The note-on is at tick 10 and the note-off at 192 + 90 = 282, so the inclusive length is 282
    // - 10 + 1 = 273.
    EXPECT_EQ(n.length(), 192 + 80 + 1);
    // The last argument picks the cell: false changes the note-on, true the note-off. The value
    // 300 is limited to 127, hex 7F, while a channel change reaches both cells.
    EXPECT_EQ(change_note_velocity(song, T, n, 300, false).info, Info::note_velocity_changed);
    EXPECT_EQ(change_note_velocity(song, T, n, 33, true).info, Info::note_off_velocity_changed);
    EXPECT_EQ(change_note_channel(song, T, n, 9).info, Info::note_channel_changed);
    EXPECT_EQ(text(T), "b0 | 10:99 3C 7F | b1 | 90:89 3C 21 | end");
    EXPECT_EQ(delete_note(song, T, note_of(song, 0, 10, 60)).info, Info::note_deleted);
    EXPECT_EQ(text(T), "b0 | b1 | end");
    // Cell 0 lies before the mark of beat 0, so events[1] is that mark.
    EXPECT_EQ(song.slots[T].events[1].beat_summary() & song::SUM_NOTE, 0);
}

TEST_F(EventEdit, InsertMoveValueChannelAndDelete) {
    set_track(song, T, "b0 | 0:90 3C 64 | 47:80 3C 00 | end");
    EXPECT_EQ(insert_kind_event(song, T, 7, 0, 0, 2, 90).info, Info::event_inserted);
    EXPECT_EQ(insert_kind_event(song, T, 7, 0, 0, 2, 91).error, Error::unable_to_insert);  // one at that tick
    // The bender's range is centred on 0 but stored as 14 bits, low seven first: -8192 becomes 00
    // 00, and the 0 set further down becomes 00 40.
    EXPECT_EQ(insert_kind_event(song, T, song::EVENT_BENDER, 1, 5, 0, -8192).info, Info::event_inserted);
    EXPECT_EQ(insert_kind_event(song, T, song::EVENT_TEMPO, 0, 47, 5, 300).info, Info::event_inserted);
    // An inserted event goes ahead of a note cell at the same tick: the controller precedes the
    // note-on at 0 and the tempo event precedes the note-off at 47.
    EXPECT_EQ(text(T), "b0 | 0:B2 07 5A | 0:90 3C 64 | 47:F0 EF FF | 47:80 3C 00 | b1 | 5:E0 00 00 | end");
    // The index is that of the controller: cell 0, the mark of beat 0, then the event at cell 2.
    EXPECT_EQ(move_event(song, T, 1 + 1, 7, 1, 5).info, Info::event_moved);
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 47:F0 EF FF | 47:80 3C 00 | b1 | 5:B2 07 5A | 5:E0 00 00 | end");
    // Looked up after the move, because moving a cell across beats shifts the indices of the cells
    // between.
    const int bender = find_event(song, T, 1, 0, 191, song::EVENT_BENDER);
    EXPECT_EQ(change_event_value(song, T, bender, song::EVENT_BENDER, 0).info, Info::event_value_changed);
    EXPECT_EQ(change_event_channel(song, T, bender, 15).info, Info::event_channel_changed);
    EXPECT_EQ(song::event_value_of(song.slots[T].events[bender]), 0);
    // A move onto an event of the kind is refused and leaves the event in place.
    const int cc = find_event(song, T, 1, 0, 191, 7);
    const std::string before = text(T);
    // The new controller lands at tick 20, behind the cell that cc indexes, so cc still names the
    // event at tick 5 in the refused move.
    EXPECT_EQ(insert_kind_event(song, T, 7, 1, 20, 0, 1).info, Info::event_inserted);
    EXPECT_EQ(move_event(song, T, cc, 7, 1, 20).error, Error::unable_to_move);
    EXPECT_EQ(delete_event(song, T, find_event(song, T, 1, 20, 20, 7)).info, Info::event_deleted);
    EXPECT_EQ(text(T), "b0 | 0:90 3C 64 | 47:F0 EF FF | 47:80 3C 00 | b1 | 5:B2 07 5A | 5:EF 00 40 | end");
    EXPECT_EQ(before, text(T));
}

}  // namespace
}  // namespace seq::edit
