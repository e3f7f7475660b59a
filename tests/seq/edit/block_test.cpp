/*
 * Runs the block commands on tracks written as text and compares the track, the clipboard and the
 * returned message afterwards. In that notation bN opens a beat, tick:bytes is an event inside it
 * and end closes the list, so the number of bN entries is the track's length. The commands take
 * the selection and the clipboard from the song, and paste, paste over and join also take a
 * cursor. A table runs one command per row from reset slots; separate tests cover the highest
 * beats, the song position, a running pass and a pool with no free block.
 */
#include "seq/edit/block.h"

#include <gtest/gtest.h>

#include "seq/edit/continuity.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::Song;
using testing::EditTest;
using testing::empty_beats;
using testing::set_track;
using testing::track_text;

constexpr int T = 0;
constexpr int CLIP = song::SLOT_CLIPBOARD;

class Block : public EditTest {
protected:
    // Writes the selection straight into the song state without block_begin or block_end. A row
    // can therefore set the pair -100, -200, which block_zero stores and block_copy answers with
    // no_selected_block. The end beat is exclusive: 1, 2 selects beat 1 alone.
    void select(int track, int begin, int end) {
        song.state.selection.block_track = static_cast<std::uint8_t>(track);
        song.state.selection.begin_beat = static_cast<std::int16_t>(begin);
        song.state.selection.end_beat = static_cast<std::int16_t>(end);
    }
    void clipboard(const char* cells) {
        set_track(song, CLIP, cells);
        song.slots[song::SLOT_CLIPBOARD_HEADER].track_flags = 0;
    }
    EditCursor at(int beat, int unit = 1) const { return EditCursor{T, beat, unit}; }
};

enum class Cmd { copy, paste, cut, over, join, del, wipe };

// Every row sets a selection, but paste, over and join take their place from cursor and repeat;
// the other four commands are called without those two fields.
struct Case {
    const char* name;
    const char* track;  // nullptr: no data
    const char* clip;   // nullptr: the clipboard is empty
    int begin, end;     // the selection on track 0
    Cmd cmd;
    int cursor, repeat;
    EditResult result;
    const char* track_after;  // nullptr: unchanged
    const char* clip_after;   // nullptr: unchanged
};

// In the wipe row key 3C sounds from beat 0 tick 0 to beat 2 tick 10 while beat 1 is wiped. The
// first part ends at tick 191, the last of beat 0, and the rest restarts at beat 2 tick 0; both
// added events take velocity 20 from the final note-off. Join keeps the track's held note whole
// and drops a clipboard note that starts while its key sounds: 50..150 goes because the track
// holds 3C over 0..100, and 160..170 stays.
const Case kCases[] = {
    {"copy ends at the track's end", "b0 | 1:B0 07 10 | b1 | 2:B0 07 20 | b2 | end", nullptr, 1, 10, Cmd::copy, 0, 1,
     done(Info::block_copied), nullptr, "b0 | 2:B0 07 20 | b1 | end"},
    {"copy beyond the end gives 0 beats", "b0 | b1 | end", nullptr, 5, 8, Cmd::copy, 0, 1, done(Info::block_copied),
     nullptr, "end"},
    {"copy needs a selection", "b0 | end", nullptr, -100, -200, Cmd::copy, 0, 1, fail(Error::no_selected_block),
     nullptr, nullptr},
    {"copy of a track without data", nullptr, nullptr, 0, 2, Cmd::copy, 0, 1, fail(Error::unable_to_copy), nullptr,
     nullptr},
    {"paste needs a filled clipboard", "b0 | end", nullptr, 0, 1, Cmd::paste, 0, 1, fail(Error::buffer_empty),
     nullptr, nullptr},
    {"paste repeats", "b0 | b1 | end", "b0 | 3:C0 01 FF | end", 0, 1, Cmd::paste, 1, 2, done(Info::block_pasted),
     "b0 | b1 | 3:C0 01 FF | b2 | 3:C0 01 FF | b3 | end", nullptr},
    {"paste of an empty clipboard", "b0 | end", "end", 0, 1, Cmd::paste, 0, 3, done(Info::block_pasted), nullptr,
     nullptr},
    {"cut", "b0 | b1 | 5:B0 07 20 | b2 | end", nullptr, 1, 2, Cmd::cut, 0, 1, done(Info::block_cut),
     "b0 | b1 | end", "b0 | 5:B0 07 20 | end"},
    {"delete at a beat the track lacks", "b0 | end", nullptr, 3, 5, Cmd::del, 0, 1, fail(Error::unable_to_delete),
     nullptr, nullptr},
    {"wipe keeps the beats and cuts the notes", "b0 | 0:90 3C 64 | b1 | 50:B0 07 00 | b2 | 10:80 3C 20 | b3 | end",
     nullptr, 1, 2, Cmd::wipe, 0, 1, done(Info::block_wiped),
     "b0 | 0:90 3C 64 | 191:80 3C 20 | b1 | b2 | 0:90 3C 20 | 10:80 3C 20 | b3 | end", nullptr},
    {"wipe past the end wipes what exists", "b0 | b1 | 5:B0 07 20 | end", nullptr, 1, 6, Cmd::wipe, 0, 1,
     done(Info::block_wiped), "b0 | b1 | end", nullptr},
    {"wipe beyond the end", "b0 | end", nullptr, 2, 4, Cmd::wipe, 0, 1, fail(Error::unable_to_wipe), nullptr,
     nullptr},
    {"paste over", "b0 | b1 | 4:B0 07 01 | b2 | end", "b0 | 3:C0 01 FF | end", 0, 1, Cmd::over, 1, 1,
     done(Info::block_pasted_over), "b0 | b1 | 3:C0 01 FF | b2 | end", nullptr},
    {"paste over past the end", "b0 | end", "b0 | 3:C0 01 FF | end", 0, 1, Cmd::over, 2, 2,
     done(Info::block_pasted_over), "b0 | b1 | b2 | 3:C0 01 FF | b3 | 3:C0 01 FF | end", nullptr},
    {"join into a track without data", nullptr, "b0 | 1:B0 07 01 | end", 0, 1, Cmd::join, 2, 1,
     done(Info::block_joined), "b0 | b1 | b2 | 1:B0 07 01 | end", nullptr},
    {"join past the track's end pads", "b0 | b1 | end", "b0 | 1:B0 07 01 | end", 0, 1, Cmd::join, 4, 1,
     done(Info::block_joined), "b0 | b1 | b2 | b3 | b4 | 1:B0 07 01 | end", nullptr},
    {"join leaves two real notes that touch apart", "b0 | b1 | 100:90 3C 64 | 191:80 3C 00 | b2 | b3 | end",
     "b0 | 0:90 3C 50 | 10:80 3C 00 | end", 0, 1, Cmd::join, 2, 1, done(Info::block_joined),
     "b0 | b1 | 100:90 3C 64 | 191:80 3C 00 | b2 | 0:90 3C 50 | 10:80 3C 00 | b3 | end", nullptr},
    {"join keeps a note across its start whole", "b0 | b1 | 10:90 3C 64 | b2 | b3 | 20:80 3C 30 | b4 | end",
     "b0 | 5:B0 07 01 | end", 0, 1, Cmd::join, 2, 1, done(Info::block_joined),
     "b0 | b1 | 10:90 3C 64 | b2 | 5:B0 07 01 | b3 | 20:80 3C 30 | b4 | end", nullptr},
    {"join keeps a note across its end whole", "b0 | b1 | 10:90 3C 64 | b2 | b3 | 20:80 3C 30 | b4 | end",
     "b0 | 5:B0 07 01 | end", 0, 1, Cmd::join, 1, 1, done(Info::block_joined),
     "b0 | b1 | 5:B0 07 01 | 10:90 3C 64 | b2 | b3 | 20:80 3C 30 | b4 | end", nullptr},
    {"join drops a note over a sounding key", "b0 | 0:90 3C 64 | 100:80 3C 00 | end",
     "b0 | 50:90 3C 50 | 150:80 3C 00 | 160:90 3C 50 | 170:80 3C 00 | end", 0, 1, Cmd::join, 0, 1,
     done(Info::block_joined), "b0 | 0:90 3C 64 | 100:80 3C 00 | 160:90 3C 50 | 170:80 3C 00 | end", nullptr},
    {"join keeps each channel's note-offs", "b0 | 0:90 3C 64 | 10:91 3C 64 | 20:81 3C 00 | 30:80 3C 00 | end",
     "b0 | end", 0, 1, Cmd::join, 0, 1, done(Info::block_joined), nullptr, nullptr},
    {"join seals each copy", "b0 | b1 | b2 | end", "b0 | 100:90 3C 40 | end", 0, 1, Cmd::join, 0, 2,
     done(Info::block_joined), "b0 | 100:90 3C 40 | 191:80 3C 40 | b1 | 100:90 3C 40 | 191:80 3C 40 | b2 | end",
     nullptr},
};

TEST_F(Block, MenuTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int s : {T, CLIP}) {
            song.pool.run_free(s);
            song.slots[s].init();
        }
        song.slots[CLIP].track_flags = 0;
        ASSERT_TRUE(song.fit_run(CLIP, 1));
        // A null track leaves the slot as init made it, without data. That differs from the text
        // "end", which is a track of 0 beats.
        if (c.track) set_track(song, T, c.track);
        if (c.clip) clipboard(c.clip);
        select(T, c.begin, c.end);
        // Taken after the setup and before the command, because a null expectation compares
        // against these texts.
        const std::string track_before = text(T);
        const std::string clip_before = text(CLIP);
        EditResult r;
        switch (c.cmd) {
        case Cmd::copy: r = block_copy(song); break;
        case Cmd::paste: r = block_paste(song, at(c.cursor), c.repeat); break;
        case Cmd::cut: r = block_cut(song); break;
        case Cmd::over: r = block_paste_over(song, at(c.cursor), c.repeat); break;
        case Cmd::join: r = block_join(song, at(c.cursor), c.repeat); break;
        case Cmd::del: r = block_delete(song); break;
        case Cmd::wipe: r = block_wipe(song); break;
        }
        EXPECT_EQ(r.error, c.result.error);
        EXPECT_EQ(r.info, c.result.info);
        EXPECT_EQ(text(T), c.track_after ? c.track_after : track_before);
        // Copy and cut write the clipboard, so for them a null clip_after demands the old text.
        // For other commands the clipboard text is compared only where a row gives one.
        if (c.clip_after || c.cmd == Cmd::copy || c.cmd == Cmd::cut) {
            EXPECT_EQ(text(CLIP), c.clip_after ? c.clip_after : clip_before);
        }
        expect_sound(T);
        // The clipboard gets the cell-list check only, since it may hold a note without its
        // note-off, as in the row where join seals each copy.
        EXPECT_EQ(song::check_track(song, CLIP), "");
    }
}

TEST_F(Block, JoinRepeatKeepsTheTrackLength) {
    // Two copies of a 4-beat clipboard into a 20-beat track at beat 8.
    set_track(song, T, empty_beats(0, 9) + "b9 | 5:B0 02 02 | " + empty_beats(10, 10) + "end");
    clipboard("b0 | 0:B0 01 01 | b1 | b2 | b3 | end");
    EXPECT_TRUE(block_join(song, at(8), 2).ok());
    EXPECT_EQ(song.slots[T].beats, 20);
    // The copies cover beats 8..11 and 12..15, so the clipboard's event arrives at 8 and 12, and
    // the track's own event at 9 survives the mix. empty_beats takes a first beat and a count: 13,
    // 7 writes b13 to b19.
    EXPECT_EQ(text(T), empty_beats(0, 8) + "b8 | 0:B0 01 01 | b9 | 5:B0 02 02 | b10 | b11 | b12 | 0:B0 01 01 | " +
                           empty_beats(13, 7) + "end");
}

TEST_F(Block, PasteOverNearTheEndReplacesOnlyWhatItPastes) {
    // The track has beats 0..9994. One 4-beat copy at 9990 covers 9990..9993, so the event in 9993
    // must vanish and the one in 9994, just behind the copy, must stay.
    ASSERT_TRUE(song.create_track(9995, T));
    ASSERT_NE(song.insert_event(9993, 0, 0xB0, 7, 1, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(9994, 0, 0xB0, 7, 2, T, nullptr, true), nullptr);
    clipboard("b0 | 1:C0 01 FF | b1 | b2 | b3 | end");
    // Two copies asked, one fits below beat 9998: four beats are replaced.
    EXPECT_EQ(block_paste_over(song, at(9990), 2).info, Info::block_pasted_over);
    EXPECT_EQ(song.slots[T].beats, 9995);
    EXPECT_TRUE(text(T).ends_with("b9990 | 1:C0 01 FF | b9991 | b9992 | b9993 | b9994 | 0:B0 07 02 | end"));
    expect_sound(T);
}

// Beats 4 and 5 go, so old beat 6 becomes beat 4. The note held across them ends at beat 3 tick
// 191 and restarts at the new beat 4 tick 0, both with the note-off's velocity 40. The song
// position moves to the start of the removed block.
TEST_F(Block, DeleteMovesTheSongPositionAndCutsHeldNotes) {
    set_track(song, T, "b0 | b1 | b2 | b3 | 0:90 3C 64 | b4 | b5 | b6 | 10:80 3C 40 | b7 | end");
    song.state.set_transport(30, 7);
    select(T, 4, 6);
    EXPECT_EQ(block_delete(song).info, Info::block_deleted);
    EXPECT_EQ(song.state.transport(), (song::SongPosition{4, 0}));
    EXPECT_EQ(text(T), "b0 | b1 | b2 | b3 | 0:90 3C 64 | 191:80 3C 40 | b4 | 0:90 3C 40 | 10:80 3C 40 | b5 | end");
}

TEST_F(Block, SelectionCommands) {
    EXPECT_EQ(block_begin(song, EditCursor{3, 9, 4}).info, Info::block_begin_marked);
    EXPECT_EQ(song.state.selection.begin_beat, 8);
    EXPECT_EQ(song.state.selection.block_track, 3);
    EXPECT_EQ(block_end(song, EditCursor{4, 13, 4}).info, Info::block_end_marked);
    EXPECT_EQ(song.state.selection.end_beat, 13);
    EXPECT_EQ(song.state.selection.block_track, 4);
    EXPECT_EQ(block_size_default(song, 4), 1);
    block_size(song, 3, 4);
    EXPECT_EQ(song.state.selection.end_beat, 20);
    // The selection is 12 beats long here, from 8 to 20. Moving its begin to 9996 would put the
    // end at 10008, so it stops at 9999.
    EXPECT_EQ(block_glide(song, EditCursor{5, 9996, 4}).info, Info::block_glided);
    EXPECT_EQ(song.state.selection.begin_beat, 9996);
    EXPECT_EQ(song.state.selection.end_beat, 9999);  // kept within 0..9999
    EXPECT_EQ(block_translate(song, EditCursor{7, 0, 1}).info, Info::block_translated);
    EXPECT_EQ(song.state.selection.block_track, 7);
    EXPECT_EQ(block_zero(song).info, Info::block_to_zero);
    EXPECT_EQ(song.state.selection.begin_beat, -100);
    EXPECT_EQ(song.state.selection.end_beat, -200);
    EXPECT_EQ(block_size_default(song, 4), 0);

    song.state.set_transport(13, 100);
    const EditCursor c = cursor_of(song.state, 4);
    EXPECT_EQ(c.beat, 12);
    EXPECT_EQ(c.unit, 4);
}

TEST_F(Block, NothingHappensDuringAPass) {
    set_track(song, T, "b0 | b1 | end");
    select(T, 0, 1);
    // During a pass the command does nothing and reports neither error nor info, so Error::none
    // alone does not show that a block was deleted.
    song.state.pass_mode = song::PASS_PLAY;
    const EditResult r = block_delete(song);
    EXPECT_EQ(r.error, Error::none);
    EXPECT_EQ(r.info, Info::none);
    EXPECT_EQ(text(T), "b0 | b1 | end");
    song.state.pass_mode = song::PASS_IDLE;
}

TEST_F(Block, ClearBuffer) {
    set_track(song, T, empty_beats(0, 300) + "end");
    select(T, 0, 300);
    ASSERT_TRUE(block_copy(song).ok());
    // 300 beats take three pool blocks; clearing must shrink the run to the one block an empty
    // clipboard keeps.
    EXPECT_EQ(song.pool.run_blocks(CLIP), 3);
    EXPECT_EQ(clear_buffer(song).info, Info::buffer_cleared);
    EXPECT_FALSE(clipboard_filled(song));
    EXPECT_EQ(song.pool.run_blocks(CLIP), 1);
    EXPECT_EQ(block_paste(song, at(0), 1).error, Error::buffer_empty);
}

// A note-off at the last tick of beat 7 and a note-on of the same key at tick 0 of beat 8 are
// removed together, leaving one long note. The call returns the number of joins, so a repeat gives
// 0.
TEST(BlockContinuity, JoinsTouchingHalves) {
    auto owner = testing::make_song();
    Song& song = *owner;
    set_track(song, T, empty_beats(0, 7) + "b7 | 100:90 3C 64 | 191:80 3C 00 | b8 | 0:90 3C 64 | 50:80 3C 10 | b9 | end");
    EXPECT_EQ(beat_continuity(song, T, 8), 1);
    EXPECT_EQ(track_text(song, T), empty_beats(0, 7) + "b7 | 100:90 3C 64 | b8 | 50:80 3C 10 | b9 | end");
    EXPECT_EQ(beat_continuity(song, T, 8), 0);
    EXPECT_EQ(beat_continuity(song, T, 10), CONTINUITY_NO_BEAT);
    EXPECT_EQ(beat_continuity(song, 5, 0), CONTINUITY_NO_DATA);
    // Restricted to other keys, nothing is joined.
    set_track(song, T, "b0 | 100:90 3C 64 | 191:80 3C 00 | b1 | 0:90 3C 64 | 50:80 3C 10 | end");
    song::NoteSet other;
    other.set(song::note_slot(0x90, 0x3D));
    EXPECT_EQ(beat_continuity(song, T, 1, &other), 0);
}

TEST(BlockSmallPool, FailuresLeaveTheSongAsItWas) {
    // Three blocks are just enough for this setup: none is free afterwards, so each command below
    // that needs more room must fail.
    auto owner = testing::make_song(3);
    Song& song = *owner;
    ASSERT_TRUE(song.create_track(200, T));
    ASSERT_NE(song.insert_event(10, 0, 0x90, 0x3C, 0x64, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(20, 0, 0x80, 0x3C, 0x00, T, nullptr, true), nullptr);
    ASSERT_EQ(song.pool.free_blocks(), 0);
    const std::string before = track_text(song, T);
    set_track(song, CLIP, "b0 | 3:C0 01 FF | end");

    // 200 pasted beats need a third block.
    EXPECT_EQ(block_paste(song, EditCursor{T, 5, 1}, 200).error, Error::unable_to_paste);
    // The mix finds no free block at the top.
    EXPECT_EQ(block_join(song, EditCursor{T, 5, 1}, 1).error, Error::unable_to_join);
    // The clipboard cannot grow to hold the whole track.
    song.state.selection = song::BlockSelection{T, 0, 0, 200, 0};
    EXPECT_EQ(block_copy(song).error, Error::unable_to_copy);
    // Cut copies before it deletes, so it fails with copy's error and the track keeps its beats.
    EXPECT_EQ(block_cut(song).error, Error::unable_to_copy);
    EXPECT_EQ(track_text(song, T), before);
    EXPECT_EQ(track_text(song, CLIP), "b0 | 3:C0 01 FF | end");
    for (int s : {T, CLIP}) EXPECT_EQ(song::check_track(song, s), "");
    EXPECT_EQ(song.pool.top(), song.pool.block_count());  // every top buffer given back
}

}  // namespace
}  // namespace seq::edit
