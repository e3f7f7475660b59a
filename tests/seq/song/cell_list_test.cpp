/*
 * Checks how a track's cells are built and edited: a start marker, then beat markers with the
 * events of their beat sorted by tick, then an end marker, held in pool blocks of 128 cells. The
 * tests edit through the song, then compare the list as text with dump() and check its structure
 * with expect_sound() or check_track(). Edits can shift cells or move whole runs, so cell pointers
 * are used before the next change or fetched again from the slot. Several tests stop right at a
 * block, beat or cell limit, where a failed call must leave the track as it was.
 */
#include <gtest/gtest.h>

#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::Ev;
using testing::fill_track;
using CellList = testing::SongTest;

// The two end markers make the cell count beats + 2. So 127 beats need 129 cells and a second
// block, and 10000 beats need 10002 cells, which is 78.1 blocks and takes 79.
TEST_F(CellList, NewTrackIsStartMarkersEnd) {
    struct Case {
        int beats;
        const char* dump;
        int blocks;
    } cases[] = {
        {0, "START END", 1},
        {3, "START B0 B1 B2 END", 1},
        {126, nullptr, 1},  // 128 cells: one block
        {127, nullptr, 2},
        {10000, nullptr, 79},
    };
    int slot = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(song.create_track(c.beats, slot)) << c.beats;
        EXPECT_EQ(song.slots[slot].cells, c.beats + 2);
        EXPECT_EQ(song.slots[slot].beats, c.beats);
        EXPECT_TRUE(song.slots[slot].holds_data());
        EXPECT_EQ(song.pool.run_blocks(slot), c.blocks) << c.beats;
        if (c.dump) {
            EXPECT_EQ(dump(slot), c.dump);
        }
        expect_sound(slot);
        ++slot;
    }
    EXPECT_FALSE(song.create_track(10001, slot));
    EXPECT_FALSE(song.create_track(-1, slot));
    // Recreating an existing track reuses its run.
    ASSERT_TRUE(song.create_track(1, 4));
    EXPECT_EQ(song.pool.run_blocks(4), 1);
    EXPECT_EQ(dump(4), "START B0 END");
}

TEST_F(CellList, InsertSortsByTickAndKeepsOrderOfEqualTicks) {
    ASSERT_TRUE(song.create_track(2, 0));
    // The result points at the new cell. It is checked right away, because the inserts below shift
    // cells and leave the pointer on something else.
    EventCell* a = song.insert_event(1, 10, 0x90, 60, 100, 0, nullptr, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, make_event(10, 0x90, 60, 100));
    song.insert_event(1, 5, 0xB0, 7, 1, 0, nullptr, true);
    song.insert_event(1, 10, 0xB0, 7, 2, 0, nullptr, true);   // after the equal tick
    song.insert_event(1, 10, 0xB0, 7, 3, 0, nullptr, false);  // before the equal ticks
    song.insert_event(0, 0, 0xC0, 1, 0xFF, 0, nullptr, false);
    EXPECT_EQ(dump(0), "START B0 0:C0,01,FF B1 5:B0,07,01 10:B0,07,03 10:90,3C,64 10:B0,07,02 END");
    expect_sound(0);
}

TEST_F(CellList, InsertPassesVoidCellsAndUsesAHint) {
    // Cells are 0 START, 1 B0, 2 B1, 3 tick 10, 4 tick 20, 5 B2, 6 the event of beat 2, 7 END.
    fill_track(song, 0, 3, {{1, 10, 0x90, 1, 1}, {1, 20, 0x90, 2, 1}, {2, 0, 0x90, 3, 1}});
    song.slots[0].events[3].tick = VOID_MARK;  // the tick-10 cell, as an edit leaves it
    // A hint before, inside and after the beat all give the same place.
    for (int hint : {0, 2, 4, 6}) {
        // Tick 15 belongs after the void cell 3 and before tick 20, so at index 4. Removing the
        // cell again restores the layout for the next hint.
        EventCell* at = song.insert_event(1, 15, 0xB0, 9, hint, 0, song.slots[0].events + hint, true);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at - song.slots[0].events, 4) << "hint " << hint;
        song.remove_cell(at, 0);
    }
    // Void cells are passed over whatever tick they held.
    EventCell* at = song.insert_event(1, 0, 0xB0, 9, 9, 0, nullptr, true);
    EXPECT_EQ(at - song.slots[0].events, 4);
}

TEST_F(CellList, InsertBeyondTheEndAppendsEmptyBeats) {
    ASSERT_TRUE(song.create_track(1, 0));
    // Beat 3 does not exist yet, so the markers of beats 1 to 3 are added along with the event.
    ASSERT_NE(song.insert_event(3, 7, 0x80, 60, 0, 0, nullptr, true), nullptr);
    EXPECT_EQ(dump(0), "START B0 B1 B2 B3 7:80,3C,00 END");
    EXPECT_EQ(song.slots[0].beats, 4);
    expect_sound(0);
    // A slot without cells becomes a track.
    ASSERT_NE(song.insert_event(1, 0, 0x90, 1, 1, 5, nullptr, true), nullptr);
    EXPECT_EQ(dump(5), "START B0 B1 0:90,01,01 END");
    EXPECT_TRUE(song.slots[5].holds_data());
    expect_sound(5);
}

TEST_F(CellList, InsertFailsAtTheLimitsAndLeavesTheTrackAlone) {
    ASSERT_TRUE(song.create_track(10, 0));
    const std::string before = dump(0);
    struct Case {
        // Valid beats run from 0 to 9999 and valid ticks from 0 to 191; the cases lie just
        // outside, and one well beyond.
        int beat, tick;
    } bad[] = {{10000, 0}, {12000, 0}, {-1, 0}, {0, 192}, {0, -1}};
    for (const Case& c : bad) {
        EXPECT_EQ(song.insert_event(c.beat, c.tick, 0x90, 1, 1, 0, nullptr, true), nullptr) << c.beat;
        EXPECT_EQ(dump(0), before);
    }
    // Fill a track to exactly 16380 cells: the next insert fails, unchanged.
    ASSERT_TRUE(song.create_track(MAX_BEATS, 1));
    // The new track has 10002 cells, so 6378 events fill it up. They are spread over the first 100
    // beats.
    for (int i = song.slots[1].cells; i < MAX_CELLS; ++i)
        ASSERT_NE(song.insert_event(i % 100, 0, 0x90, 1, 1, 1, nullptr, true), nullptr) << i;
    EXPECT_EQ(song.slots[1].cells, MAX_CELLS);
    EXPECT_EQ(song.pool.run_blocks(1), 128);
    const std::string full = dump(1);
    EXPECT_EQ(song.insert_event(5, 0, 0xB0, 1, 1, 1, nullptr, true), nullptr);
    EXPECT_EQ(dump(1), full);
    expect_sound(1);
    // Extending past the limit by new beats fails the same way.
    ASSERT_TRUE(song.create_track(0, 2));
    // The first insert adds the marker of beat 0 as well as its event, taking 2 cells to 4; the
    // others add one cell each, ending one short of the limit.
    for (int i = 0; i < MAX_CELLS - 4; ++i) ASSERT_NE(song.insert_event(0, 0, 0x90, 1, 1, 2, nullptr, true), nullptr);
    EXPECT_EQ(song.slots[2].cells, MAX_CELLS - 1);
    // Beat 1 needs a marker and an event, two cells where one is left. Nothing may be added, not
    // even the marker, so the single event in beat 0 still fits afterwards.
    EXPECT_EQ(song.insert_event(1, 0, 0x90, 1, 1, 2, nullptr, true), nullptr);
    EXPECT_EQ(song.slots[2].beats, 1);
    EXPECT_NE(song.insert_event(0, 0, 0x90, 1, 1, 2, nullptr, true), nullptr);
}

TEST_F(CellList, InsertFailsWhenThePoolIsFull) {
    auto small = testing::make_song(testing::bytes_for_blocks(2));  // the clipboard takes one
    // 128 cells fill the one remaining block exactly, so the next event would need a block that is
    // not there.
    ASSERT_TRUE(small->create_track(126, 0));
    EXPECT_EQ(small->pool.free_blocks(), 0);
    EXPECT_EQ(small->insert_event(0, 0, 0x90, 1, 1, 0, nullptr, true), nullptr);
    EXPECT_EQ(small->slots[0].cells, 128);
    EXPECT_EQ(check_track(*small, 0), "");
}

TEST_F(CellList, RemoveCellGivesBackTheLastBlockAndRefusesMarkers) {
    ASSERT_TRUE(song.create_track(126, 0));  // 128 cells, one block
    ASSERT_TRUE(song.create_track(1, 1));
    EventCell* e = song.insert_event(5, 0, 0x90, 1, 1, 0, nullptr, true);
    ASSERT_EQ(song.pool.run_blocks(0), 2);
    // Taken after the insert, since growing slot 0 has already moved this run. The refused
    // removals change nothing, so e stays usable until its own removal.
    const EventCell* other = song.slots[1].events;
    EXPECT_FALSE(song.remove_cell(song.slots[0].events, 0));       // START
    EXPECT_FALSE(song.remove_cell(song.slots[0].events + 1, 0));   // BEAT_MARK
    EXPECT_FALSE(song.remove_cell(song.slots[0].events + 128, 0)); // END
    EXPECT_TRUE(song.remove_cell(e, 0));
    EXPECT_EQ(song.pool.run_blocks(0), 1);
    EXPECT_NE(song.slots[1].events, other);  // the run above moved down
    EXPECT_EQ(dump(1), "START B0 END");
    expect_sound(0);
}

TEST_F(CellList, OpenAndCloseCellsAdjustTheRun) {
    fill_track(song, 0, 1, {{0, 1, 0x90, 1, 1}});
    EventCell* at = song.slots[0].events + 2;
    // 4 cells become 204, which takes two blocks, and the event moves from index 2 to 202. The old
    // pointer is read again below, so the run must keep its start while it grows.
    ASSERT_TRUE(song.open_cells(0, at, 200));
    EXPECT_EQ(song.slots[0].cells, 204);
    EXPECT_EQ(song.pool.run_blocks(0), 2);
    EXPECT_TRUE(at->is_void());
    EXPECT_EQ(song.slots[0].events[202], make_event(1, 0x90, 1, 1));
    EXPECT_EQ(check_track(song, 0), "slot 0: VOID_MARK at cell 2");
    // The third argument makes the check accept void cells, which are normal between opening a gap
    // and filling or removing it.
    EXPECT_EQ(check_track(song, 0, true), "");
    EXPECT_EQ(song.remove_void(0), 200);
    EXPECT_EQ(dump(0), "START B0 1:90,01,01 END");
    EXPECT_EQ(song.pool.run_blocks(0), 1);

    EXPECT_FALSE(song.open_cells(0, song.slots[0].events, 1));  // before START
    // The track has 4 cells again: MAX_CELLS - 3 more would pass the limit by one, MAX_CELLS - 4
    // reach it exactly.
    EXPECT_FALSE(song.open_cells(0, song.slots[0].events + 2, MAX_CELLS - 3));
    EXPECT_TRUE(song.open_cells(0, song.slots[0].events + 2, MAX_CELLS - 4));
    EXPECT_TRUE(song.close_cells(0, song.slots[0].events + 2, MAX_CELLS - 4));
    EXPECT_FALSE(song.close_cells(0, song.slots[0].events + 2, 2));  // would take END
    // From index 1 the two cells are the beat marker and its event, so both markers at the ends
    // remain.
    EXPECT_TRUE(song.close_cells(0, song.slots[0].events + 1, 2));
    EXPECT_EQ(dump(0), "START END");
}

TEST_F(CellList, RenumberingStopsTheTrackAtBeat10000) {
    ASSERT_TRUE(song.create_track(5, 0));
    // Wrong numbers 41 to 45 must be replaced by the position of each marker, 0 to 4.
    for (int i = 1; i <= 5; ++i) song.slots[0].events[i].set_beat_number(40 + i);
    song.renumber_beats(0);
    EXPECT_EQ(dump(0), "START B0 B1 B2 B3 B4 END");

    ASSERT_TRUE(song.create_track(MAX_BEATS, 1));
    song.insert_event(9999, 3, 0x90, 1, 1, 1, nullptr, true);
    // Renumber from the marker of beat 1 on as if it were beat 2: the last
    // marker would be 10000 and becomes the end.
    EXPECT_EQ(song.renumber_beats_from(2, 1, song.slots[1].events + 2), MAX_BEATS);
    EXPECT_EQ(song.slots[1].beats, MAX_BEATS);
    EXPECT_EQ(song.slots[1].cells, MAX_BEATS + 1);
    EXPECT_TRUE(song.slots[1].events[MAX_BEATS].is_end_mark());
    EXPECT_EQ(song.slots[1].events[MAX_BEATS - 1].beat_number(), 9999);
    EXPECT_EQ(check_track(song, 1), "slot 1: beat marker 1 at cell 2 numbered 2");
    song.slots[0].events[0] = make_end_mark();
    EXPECT_NE(check_track(song, 0), "");
    // A slot without cells must be accepted and count 0 beats.
    song.slots[3].events = nullptr;
    song.renumber_beats(3);
    EXPECT_EQ(song.slots[3].beats, 0);
}

TEST_F(CellList, RestoreStatusMarksSetsTheTopBitOfEventsOnly) {
    fill_track(song, 0, 2, {{0, 1, 0x90, 1, 1}, {1, 2, 0xB3, 7, 9}});
    // 0x90 becomes 0x10 and 0xB3 becomes 0x33. The event test comes before the bit is cleared, and
    // the restore must bring back both values without altering the markers.
    for (EventCell* c = song.slots[0].events; !c->is_end_mark(); ++c)
        if (c->is_event()) c->status &= 0x7F;
    song.slots[0].events[1].set_beat_number(0);
    song.restore_status_marks(0);
    EXPECT_EQ(dump(0), "START B0 1:90,01,01 B1 2:B3,07,09 END");
}

}  // namespace
}  // namespace seq::song
