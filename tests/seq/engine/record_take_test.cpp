// The take buffer: cells in time order with their markers, the room kept for
// closing, and closing at the stop position.
#include <gtest/gtest.h>

#include "record_fixture.h"

namespace seq::engine {
namespace {

using testing::TakeOnHeap;

struct Write {
    int beat, tick, status, data1, data2;
};

void write_all(Take& take, const std::vector<Write>& ws) {
    for (const Write& w : ws)
        take.write(w.beat, w.tick, static_cast<std::uint8_t>(w.status), static_cast<std::uint8_t>(w.data1),
                   static_cast<std::uint8_t>(w.data2));
}

struct WriteCase {
    const char* name;
    int base;
    std::vector<Write> writes;
    const char* expected;
};

TEST(TakeWrite, CellsLandAtTheirBeatsInTimeOrder) {
    const WriteCase cases[] = {
        {"markers from the beat before the pass's first", 10,
         {{10, 5, 0x90, 60, 100}, {12, 0, 0x80, 60, 64}},
         "START B9 B10 5:90,3C,64 B11 B12 0:80,3C,40"},
        {"count-down beats are negative", -2,
         {{-2, 7, 0xB0, 7, 90}, {0, 3, 0xC0, 5, 0xFF}},
         "START B-3 B-2 7:B0,07,5A B-1 B0 3:C0,05,FF"},
        {"a stamp from an earlier beat joins the last cell", 10,
         {{10, 100, 0x90, 60, 1}, {9, 50, 0x90, 61, 1}, {10, 20, 0x90, 62, 1}, {10, 120, 0x90, 63, 1}},
         "START B9 B10 100:90,3C,01 100:90,3D,01 100:90,3E,01 120:90,3F,01"},
        {"a stamp from before the take starts its first beat", 10,
         {{3, 77, 0x90, 60, 1}, {10, 0, 0x90, 61, 1}},
         "START B9 0:90,3C,01 B10 0:90,3D,01"},
        {"nothing beyond beat 9999", 9999,
         {{9999, 1, 0x90, 60, 1}, {10000, 0, 0x90, 61, 1}},
         "START B9998 B9999 1:90,3C,01"},
    };
    for (const WriteCase& c : cases) {
        TakeOnHeap t(1, 100);
        t.take.restart(c.base);
        write_all(t.take, c.writes);
        EXPECT_EQ(t.dump(), c.expected) << c.name;
        EXPECT_FALSE(t.take.full()) << c.name;
    }
}

TEST(TakeWrite, AFullTakeKeepsRoomForTheNoteOffsOfItsHeldKeys) {
    // Capacity 10: START, END and one cell per note-off owed are always kept.
    TakeOnHeap t(1, 10);
    t.take.restart(0);
    write_all(t.take, {{0, 0, 0x90, 60, 100}, {0, 10, 0x90, 62, 100}, {0, 20, 0x90, 64, 100}});
    EXPECT_EQ(t.take.count(), 6);
    EXPECT_EQ(t.take.room(), 0);
    EXPECT_FALSE(t.take.full());

    // The release of a held key uses its reserved cell, so it still fits ...
    EXPECT_TRUE(t.take.write(0, 30, 0x80, 60, 40));
    // ... a new note does not: the take is full and takes nothing more.
    EXPECT_FALSE(t.take.write(0, 40, 0x90, 65, 100));
    EXPECT_TRUE(t.take.full());
    EXPECT_FALSE(t.take.write(0, 50, 0x80, 62, 40));

    EXPECT_EQ(t.take.close(0, 100), 10);
    EXPECT_EQ(t.dump(),
              "START B-1 B0 0:90,3C,64 10:90,3E,64 20:90,40,64 30:80,3C,28 100:80,3E,64 100:80,40,64 END");
}

TEST(TakeClose, DropsWhatCameAtOrAfterTheStopAndEndsTheHeldNotes) {
    TakeOnHeap t(1, 100);
    t.take.restart(0);
    write_all(t.take, {{0, 10, 0x90, 60, 100},
                       {0, 20, 0x90, 62, 90},
                       {1, 5, 0x80, 62, 30},
                       {1, 50, 0x90, 64, 80},
                       {1, 100, 0xB0, 1, 1},   // at the stop tick: dropped
                       {1, 150, 0x80, 60, 44},  // dropped, but gives 60 its release velocity
                       {2, 0, 0x90, 65, 1}});
    t.take.close(1, 100);
    EXPECT_EQ(t.dump(),
              "START B-1 B0 10:90,3C,64 20:90,3E,5A B1 5:80,3E,1E 50:90,40,50 100:80,3C,2C 100:80,40,50 END");
}

TEST(TakeClose, FillsTheMarkersUpToALaterStop) {
    TakeOnHeap t(1, 100);
    t.take.restart(0);
    write_all(t.take, {{1, 50, 0x90, 64, 80}});
    t.take.close(3, 0);
    EXPECT_EQ(t.dump(), "START B-1 B0 B1 50:90,40,50 B2 B3 0:80,40,50 END");

    TakeOnHeap nothing(1, 100);
    nothing.take.restart(10);
    nothing.take.close(9, 50);  // stopped in the count-down
    EXPECT_EQ(nothing.dump(), "START B9 END");
}

// A take that filled up before the stop beat holds nothing from the stop on:
// its last beat is kept whole and its notes end at that beat's last tick, not
// at the stop tick (which would put them before cells of that beat).
TEST(TakeClose, ATakeFullBeforeTheStopBeatKeepsItsLastBeat) {
    TakeOnHeap t(1, 8);
    t.take.restart(0);
    write_all(t.take, {{0, 150, 0x90, 60, 100}, {1, 170, 0xB0, 7, 100}, {2, 0, 0xB0, 7, 1}});
    EXPECT_TRUE(t.take.full());
    t.take.close(5, 20);
    EXPECT_EQ(t.dump(), "START B-1 B0 150:90,3C,64 B1 170:B0,07,64 191:80,3C,64 END");
    EXPECT_LE(t.take.count(), t.take.capacity());
}

}  // namespace
}  // namespace seq::engine
