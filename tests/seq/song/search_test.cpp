#include <gtest/gtest.h>

#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::fill_track;
using Search = testing::SongTest;

TEST_F(Search, FindPositionSkipsLowerTicksAndVoids) {
    fill_track(song, 0, 3, {{1, 10, 0x90, 1, 1}, {1, 20, 0x90, 2, 1}, {2, 0, 0x80, 1, 0}});
    EventCell* list = song.slots[0].events;  // START B0 B1 10 20 B2 0 END
    list[3].tick = VOID_MARK;
    struct Case {
        int beat, tick;
        bool strict;
        int index;  // -1 = null
    } cases[] = {
        {0, 0, false, 2},   // first cell after B0 is B1
        {1, 0, false, 4},   // the void cell 3 is passed over
        {1, 15, false, 4},
        {1, 21, false, 5},  // beyond the beat's events: the next marker
        {2, 0, false, 6},
        {2, 1, false, 7},   // END
        {3, 0, false, 7},
        {3, 0, true, -1},
        {9999, 0, true, -1},
    };
    for (const Case& c : cases) {
        EventCell* got = Song::find_position(c.beat, c.tick, list, c.strict);
        if (c.index < 0) {
            EXPECT_EQ(got, nullptr) << c.beat << ":" << c.tick;
        } else {
            EXPECT_EQ(got - list, c.index) << c.beat << ":" << c.tick;
        }
    }
    EXPECT_EQ(Song::find_beat(2, list) - list, 5);
    EXPECT_EQ(Song::find_beat(7, list) - list, 7);
    EXPECT_EQ(Song::find_end(list + 2) - list, 7);
    EXPECT_EQ(Song::beat_of(list + 4), 1);
    EXPECT_EQ(Song::beat_of(list + 5), 2);
    EXPECT_EQ(Song::beat_of(list + 7), 2);
    EXPECT_EQ(Song::beat_of(list), 0);
}

TEST_F(Search, IsEmptyMeansMarkersOnly) {
    ASSERT_TRUE(song.create_track(4, 0));
    EXPECT_TRUE(song.is_empty(0));
    EXPECT_TRUE(song.is_empty(7));  // no cells at all
    song.insert_event(2, 0, 0xB0, 1, 1, 0, nullptr, true);
    EXPECT_FALSE(song.is_empty(0));
    song.slots[0].events[4].tick = VOID_MARK;
    EXPECT_TRUE(song.is_empty(0));
}

TEST_F(Search, NotePartnersMatchChannelAndKeyOfEventCellsOnly) {
    // beat 0: on ch0 key 60, on ch1 key 60, off ch1 key 60; beat 1: on ch0 key 60 again;
    // beat 2: off ch0 key 60.
    fill_track(song, 0, 3,
               {{0, 0, 0x90, 60, 90}, {0, 5, 0x91, 60, 90}, {0, 9, 0x81, 60, 0},
                {1, 0, 0x90, 60, 80}, {2, 3, 0x80, 60, 0}});
    EventCell* l = song.slots[0].events;  // START B0 on0 on1 off1 B1 on0' B2 off0 END
    int crossed = -1;
    EXPECT_EQ(Song::find_note_off(l + 2, &crossed), nullptr);  // a second note-on comes first
    EXPECT_EQ(crossed, 1);
    EXPECT_EQ(Song::find_note_off(l + 3, &crossed), l + 4);
    EXPECT_EQ(crossed, 0);
    EXPECT_EQ(Song::find_note_off(l + 6, &crossed), l + 8);
    EXPECT_EQ(crossed, 1);
    EXPECT_EQ(Song::find_note_on(l + 8, &crossed), l + 6);
    EXPECT_EQ(crossed, 1);
    EXPECT_EQ(Song::find_note_on(l + 4, &crossed), l + 3);
    EXPECT_EQ(Song::find_note_off(l + 1), nullptr);  // a marker is not a note

    // A BEAT_MARK of beat 640 carries 0x80, 0x02 in bytes 1-2: never a note-off of key 2.
    ASSERT_TRUE(song.create_track(642, 1));
    EventCell* on = song.insert_event(639, 0, 0x90, 2, 100, 1, nullptr, true);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(Song::find_note_off(on, &crossed), nullptr);
    EXPECT_EQ(crossed, 2);
    EventCell* off = song.insert_event(641, 0, 0x80, 2, 0, 1, nullptr, true);
    EXPECT_EQ(Song::find_note_on(off), song.slots[1].events + 641);
    // Backward, the search ends at the START_MARK.
    EventCell* lone = song.insert_event(0, 0, 0x80, 5, 0, 1, nullptr, true);
    EXPECT_EQ(Song::find_note_on(lone, &crossed), nullptr);
    EXPECT_EQ(crossed, 1);
}

TEST_F(Search, NavigationFindsKindsWithTheirPositions) {
    fill_track(song, 0, 4,
               {{0, 10, 0x90, 60, 90}, {0, 30, 0xB0, 7, 100}, {1, 0, 0x80, 60, 0}, {2, 5, 0xB0, 10, 64},
                {2, 6, 0xE0, 0, 64}, {3, 9, 0xF0, 120, 0xFF}, {3, 9, 0x90, 62, 1}});
    EventCell* start = song.slots[0].events;
    CellPos p = Song::next_note_on(start);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.beat, 0);
    EXPECT_EQ(p.tick, 10);
    p = Song::next_note_on(p.cell);
    EXPECT_EQ(p.beat, 3);
    EXPECT_FALSE(Song::next_note_on(p.cell));
    EXPECT_EQ(Song::prev_note_on(p.cell).tick, 10);

    p = Song::next_event(start, CONTROL_CHANGE, 10);
    EXPECT_EQ(p.beat, 2);
    EXPECT_EQ(p.cell->data2, 64);
    EXPECT_EQ(Song::prev_event(p.cell, CONTROL_CHANGE).tick, 30);
    EXPECT_FALSE(Song::prev_event(p.cell, CONTROL_CHANGE, 10));
    EXPECT_EQ(Song::next_event(start, 0xF0).beat, 3);

    p = Song::next_any_event(start, true);
    EXPECT_EQ(p.tick, 30);
    p = Song::next_any_event(p.cell, true);
    EXPECT_EQ(p.beat, 2);
    p = Song::next_any_event(p.cell, false);
    EXPECT_EQ(p.cell->status, 0xE0);
    p = Song::prev_any_event(p.cell, false);
    EXPECT_EQ(p.cell->status, 0xB0);
    p = Song::prev_any_event(p.cell, false);
    EXPECT_EQ(p.cell->status, 0x80);
    EXPECT_EQ(p.beat, 1);
    EXPECT_FALSE(Song::prev_any_event(start, false));
    EXPECT_FALSE(Song::next_any_event(Song::find_end(start), false));
}

}  // namespace
}  // namespace seq::song
