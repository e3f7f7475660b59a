/*
 * Runs the whole-track and beat commands on small songs written as text, then compares the
 * resulting cells, settings and messages. Tests choose the target through song.state.current_track
 * or an EditCursor, call a command and check the returned error or info together with the slots.
 * Copy, cut, paste and join meet in the song's own clipboard slots, so a paste or join depends on
 * what an earlier call left there. Tests of refused commands also check that the song is
 * unchanged.
 */
#include "seq/edit/track_commands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::Song;
using testing::EditTest;
using testing::set_track;
using TrackMenu = EditTest;

void name_track(Song& song, int slot, const char* name) { std::strcpy(song.slots[slot].name, name); }

TEST_F(TrackMenu, InsertRefusesWhenTheLastSlotHoldsData) {
    // Inserting shifts the later tracks up one slot, and data in slot 39, the last of the 40,
    // would have nowhere to go. The refusal must come before anything moves: solo 5 lies above
    // track 3 and would otherwise become 6.
    set_track(song, 39, "b0 | end");
    set_track(song, 3, "b0 | b1 | end");
    song.state.current_track = 3;
    int solo = 5;
    EXPECT_EQ(track_insert(song, solo).error, Error::no_place_left);
    EXPECT_EQ(text(3), "b0 | b1 | end");
    EXPECT_EQ(solo, 5);
}

TEST_F(TrackMenu, InsertAndDeleteMoveTracksAndFollowers) {
    for (int t = 0; t < 8; ++t) {
        // Cells read tick:status data1 data2 in hex after their beat mark. Each track carries its
        // number in both its name and its controller value, 70 for track 7, so a wrong move of
        // either shows.
        set_track(song, t, ("b0 | 0:B0 07 " + std::string(1, char('0' + t)) + "0 | end").c_str());
        name_track(song, t, ("track" + std::to_string(t)).c_str());
    }
    song.state.current_track = 5;
    song.state.selection = song::BlockSelection{6, 0, 0, 1, 0};
    int solo = 7;
    EXPECT_EQ(track_delete(song, solo).info, Info::track_deleted);
    EXPECT_STREQ(song.slots[5].name, "track6");
    EXPECT_STREQ(song.slots[6].name, "track7");
    EXPECT_EQ(text(6), "b0 | 0:B0 07 70 | end");
    EXPECT_FALSE(song.slots[39].holds_data());
    // Solo 7 and block track 6 lie above the deleted slot 5, so each drops by one and still names
    // the same track.
    EXPECT_EQ(solo, 6);
    EXPECT_EQ(song.state.selection.block_track, 5);
    for (int t = 0; t < 40; ++t) EXPECT_EQ(song::check_track(song, t), "") << t;

    // Deleting the solo and block track clears them.
    song.state.current_track = 6;
    // Solo is already 6 from the first delete, so the current, solo and block tracks now coincide.
    // With no track left to follow, solo becomes -1 and the block's begin beat negative.
    song.state.selection.block_track = 6;
    EXPECT_TRUE(track_delete(song, solo).ok());
    EXPECT_EQ(solo, -1);
    EXPECT_LT(song.state.selection.begin_beat, 0);

    song.state.current_track = 2;
    song.state.selection = song::BlockSelection{4, 0, 0, 1, 0};
    solo = 2;
    // The new empty slot takes the current position, so a follower on that very slot moves too:
    // solo goes from 2 to 3 and the block track from 4 to 5.
    EXPECT_EQ(track_insert(song, solo).info, Info::track_inserted);
    EXPECT_FALSE(song.slots[2].holds_data());
    EXPECT_STREQ(song.slots[3].name, "track2");
    EXPECT_EQ(solo, 3);
    EXPECT_EQ(song.state.selection.block_track, 5);
    for (int t = 0; t < 40; ++t) EXPECT_EQ(song::check_track(song, t), "") << t;
}

TEST_F(TrackMenu, CutThenPasteReproducesTheTrack) {
    set_track(song, 2, "b0 | 0:90 3C 64 | b1 | 10:80 3C 00 | b2 | end");
    name_track(song, 2, "Bass");
    song.slots[2].key_transpose = -12;
    song.slots[2].loops = 3;
    song.state.current_track = 2;
    const std::string cells = text(2);
    EXPECT_EQ(track_cut(song).info, Info::track_cut);
    EXPECT_FALSE(song.slots[2].holds_data());
    EXPECT_STREQ(song.slots[2].name, "Bass");  // erasing keeps the settings

    // Pasting into another slot proves that the settings travel through the clipboard, since slot
    // 2 still holds its own copy of them.
    song.state.current_track = 9;
    EXPECT_EQ(track_paste(song).info, Info::track_pasted);
    EXPECT_EQ(text(9), cells);
    EXPECT_STREQ(song.slots[9].name, "Bass");
    EXPECT_EQ(song.slots[9].key_transpose, -12);
    EXPECT_EQ(song.slots[9].loops, 3);
    expect_sound(9);
    // Slot 9 is occupied by the first paste, and a paste does not overwrite a track that holds
    // data.
    EXPECT_EQ(track_paste(song).error, Error::track_not_empty);
}

TEST_F(TrackMenu, PasteOfABlockKeepsTheTrackSettingsAndSealsNotes) {
    set_track(song, 0, "b0 | 0:90 3C 64 | b1 | b2 | 10:80 3C 22 | end");
    // The end beat is exclusive, so the block is beats 1 and 2, which become beats 0 and 1. The
    // note starts before the block; its pasted half gets a new note-on at tick 0 with velocity 22,
    // taken from the note-off, as the original 64 stays outside.
    song.state.selection = song::BlockSelection{0, 1, 0, 3, 0};
    ASSERT_TRUE(block_copy(song).ok());
    song.state.current_track = 4;
    name_track(song, 4, "Keep");
    EXPECT_TRUE(track_paste(song).ok());
    EXPECT_STREQ(song.slots[4].name, "Keep");
    EXPECT_EQ(text(4), "b0 | 0:90 3C 22 | b1 | 10:80 3C 22 | end");
    expect_sound(4);
}

TEST_F(TrackMenu, MessagesOfTheOtherEntries) {
    song.state.current_track = 1;
    EXPECT_EQ(track_copy(song).error, Error::unable_to_copy);
    EXPECT_EQ(track_cut(song).error, Error::unable_to_cut);
    EXPECT_EQ(track_erase(song).info, Info::none);  // nothing to erase: no message
    // Clearing the clipboard's flags makes it count as empty, whatever was there before.
    song.slots[song::SLOT_CLIPBOARD].track_flags = 0;
    EXPECT_EQ(track_paste(song).error, Error::buffer_empty);
    EXPECT_EQ(track_join(song).error, Error::buffer_empty);

    set_track(song, 1, "b0 | b1 | b2 | end");
    EXPECT_EQ(track_mark(song).info, Info::track_marked);
    EXPECT_EQ(song.state.selection.block_track, 1);
    EXPECT_EQ(song.state.selection.begin_beat, 0);
    // One past the last beat: a track of beats 0 to 2 is marked as 0 to 3.
    EXPECT_EQ(song.state.selection.end_beat, 3);
    EXPECT_EQ(track_copy(song).info, Info::track_copied);
    EXPECT_NE(song.slots[song::SLOT_CLIPBOARD_HEADER].track_flags, 0);
    EXPECT_EQ(track_erase(song).info, Info::track_erased);
    EXPECT_EQ(song.pool.run_blocks(1), 0);
}

TEST_F(TrackMenu, JoinMixesFromBeatZero) {
    set_track(song, 0, "b0 | 0:90 3C 64 | b1 | 10:80 3C 00 | end");
    song.state.current_track = 0;
    ASSERT_TRUE(track_copy(song).ok());
    set_track(song, 1, "b0 | b1 | 5:B0 07 01 | b2 | 0:90 3C 20 | 1:80 3C 00 | end");
    song.state.current_track = 1;
    EXPECT_EQ(track_join(song).info, Info::track_joined);
    // Cells merge in tick order, so the controller at tick 5 comes before the note-off at 10. The
    // result keeps the longer track's three beats. Both notes on key 3C survive because the first
    // ends before the second begins.
    EXPECT_EQ(text(1), "b0 | 0:90 3C 64 | b1 | 5:B0 07 01 | 10:80 3C 00 | b2 | 0:90 3C 20 | 1:80 3C 00 | end");
    expect_sound(1);
    song.state.current_track = 2;  // into an empty track: a plain paste, the header stays
    EXPECT_EQ(track_join(song).info, Info::track_joined);
    EXPECT_EQ(text(2), "b0 | 0:90 3C 64 | b1 | 10:80 3C 00 | end");
}

TEST_F(TrackMenu, BeatCommands) {
    const struct {
        const char* name;
        // The edit spans units * unit beats.
        int units, unit;
        bool insert, cut;
        const char* after;
    } cases[] = {
        // Two units of 4 beats with cut notes: 8 beats, the note split around them.
        {"insert 2 x 4 cutting", 2, 4, true, true,
         "b0 | 0:90 3C 64 | 191:80 3C 10 | b1 | b2 | b3 | b4 | b5 | b6 | b7 | b8 | b9 | 0:90 3C 10 | 9:80 3C 10 | end"},
        {"insert 1 without cutting", 1, 1, true, false, "b0 | 0:90 3C 64 | b1 | b2 | 9:80 3C 10 | end"},
        {"insert 0 does nothing", 0, 4, true, false, "b0 | 0:90 3C 64 | b1 | 9:80 3C 10 | end"},
        {"delete", 1, 1, false, true, "b0 | 0:90 3C 64 | 191:80 3C 10 | end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_track(song, 0, "b0 | 0:90 3C 64 | b1 | 9:80 3C 10 | end");
        // Beat 1 falls inside the note. Cutting closes it at tick 191, the last of beat 0, and
        // after an insert reopens it behind the gap with the note-off's velocity 10. Without
        // cutting, the note-off just moves along and the note grows longer.
        const EditCursor at{0, 1, c.unit};
        const EditResult r = c.insert ? beats_insert(song, at, c.units, c.cut) : beats_delete(song, at, c.units);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(text(0), c.after);
        expect_sound(0);
    }
    set_track(song, 0, "b0 | end");
    // Beat 4 lies past the track's single beat; the two delete commands refuse it with different
    // errors.
    EXPECT_EQ(beat_delete_key(song, EditCursor{0, 4, 1}).error, Error::unable_to_delete);
    EXPECT_EQ(beats_delete(song, EditCursor{0, 4, 1}, 1).error, Error::no_memory_track);
    EXPECT_TRUE(beat_insert_key(song, EditCursor{0, 0, 4}).ok());
    EXPECT_EQ(song.slots[0].beats, 5);
    EXPECT_EQ(beats_prompt_max(4), 2499);
}

TEST_F(TrackMenu, TheLargestTrack) {
    testing::fill_largest(song, 0);
    song.state.current_track = 0;
    EXPECT_EQ(track_copy(song).info, Info::track_copied);
    EXPECT_EQ(song.slots[song::SLOT_CLIPBOARD].cells, song::MAX_CELLS);
    // The track already has MAX_CELLS cells, so not even one more beat fits.
    EXPECT_EQ(beat_insert_key(song, EditCursor{0, 10, 1}).error, Error::no_memory_track);
    // Joining the track with itself drops every note (each key sounds in
    // the other stream) but keeps both copies of the controller: one cell
    // too many, so the join fails and the track stays as it was.
    const std::string before = text(0);
    EXPECT_EQ(track_join(song).error, Error::unable_to_join);
    EXPECT_EQ(text(0), before);
    song.state.current_track = 1;
    // The clipboard survives the failed join, and a track of the largest size still fits into an
    // empty slot.
    EXPECT_EQ(track_paste(song).info, Info::track_pasted);
    EXPECT_EQ(text(1), text(0));
    expect_sound(1);
}

}  // namespace
}  // namespace seq::edit
