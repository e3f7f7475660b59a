#include "seq/edit/merge.h"

#include <gtest/gtest.h>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::EventCell;
using song::Song;
using testing::EditTest;
using testing::empty_beats;
using testing::parse_cells;
using testing::set_track;
using testing::track_text;
using Merge = EditTest;

constexpr int T = 0;

// A take as the recorder hands it over: START, the window's beats, END.
struct Take {
    std::vector<EventCell> cells;
    explicit Take(const char* text) : cells(parse_cells(text)) {}
    const EventCell* list() const { return cells.data(); }
};

TEST_F(Merge, OverwritingReplacesTheWindowOnly) {
    // Beats 8..11 replaced; before 8 and from 12 on the track is as it was.
    set_track(song, T, empty_beats(0, 7) + "b7 | 5:B0 07 01 | b8 | 5:B0 07 02 | b9 | b10 | b11 | 9:B0 07 03 | b12 | 5:B0 07 04 | b13 | end");
    const Take take("b0 | 1:C0 01 FF | b1 | b2 | b3 | 2:C0 02 FF | end");
    ASSERT_EQ(merge_beats(song, MergeRequest{T, 8, 4, take.list(), 1, false}), MergeFailure::none);
    EXPECT_EQ(text(T), empty_beats(0, 7) + "b7 | 5:B0 07 01 | b8 | 1:C0 01 FF | b9 | b10 | b11 | 2:C0 02 FF | b12 | 5:B0 07 04 | b13 | end");
    expect_sound(T);
}

TEST_F(Merge, OverwritingBeyondTheEndPads) {
    set_track(song, T, "b0 | end");
    const Take take("b0 | 1:90 3C 64 | b1 | 2:80 3C 00 | end");
    ASSERT_EQ(merge_beats(song, MergeRequest{T, 3, 2, take.list(), 1, false}), MergeFailure::none);
    EXPECT_EQ(text(T), "b0 | b1 | b2 | b3 | 1:90 3C 64 | b4 | 2:80 3C 00 | end");
}

TEST_F(Merge, AppendingKeepsTheOldNotesWhole) {
    // The old note sounds across the window's start and across its end;
    // the new note lies inside.
    set_track(song, T, "b0 | 10:90 3C 64 | b1 | b2 | b3 | 20:80 3C 30 | 30:90 40 64 | b4 | b5 | 5:80 40 11 | end");
    const Take take("b0 | 50:90 3E 70 | 60:80 3E 00 | b1 | b2 | end");
    ASSERT_EQ(merge_beats(song, MergeRequest{T, 2, 3, take.list(), 1, true}), MergeFailure::none);
    EXPECT_EQ(text(T), "b0 | 10:90 3C 64 | b1 | b2 | 50:90 3E 70 | 60:80 3E 00 | b3 | 20:80 3C 30 | 30:90 40 64 | b4 | b5 | 5:80 40 11 | end");
    expect_sound(T);
    // Summaries: the held notes sound through every beat.
    const std::string dump = song::dump_track(song, T);
    for (const char* mark : {"B2{01}", "B3{01}", "B4{01}", "B5{01}"}) EXPECT_NE(dump.find(mark), std::string::npos) << mark << " in " << dump;
}

TEST_F(Merge, ANoteHeldThroughTheWholeWindowIsNotCut) {
    set_track(song, T, "b0 | 10:90 3C 64 | b1 | b2 | b3 | 20:80 3C 30 | end");
    const Take take("b0 | 5:B0 07 01 | end");
    ASSERT_EQ(merge_beats(song, MergeRequest{T, 1, 1, take.list(), 1, true}), MergeFailure::none);
    EXPECT_EQ(text(T), "b0 | 10:90 3C 64 | b1 | 5:B0 07 01 | b2 | b3 | 20:80 3C 30 | end");
    EXPECT_EQ(song::dump_track(song, T).find("B1{05}") != std::string::npos, true) << song::dump_track(song, T);
}

// A 200-beat track holding one long note, in two blocks.
void one_long_note(Song& song) {
    ASSERT_TRUE(song.create_track(200, T));
    ASSERT_NE(song.insert_event(10, 0, 0x90, 0x3C, 0x64, T, nullptr, true), nullptr);
    ASSERT_NE(song.insert_event(30, 0, 0x80, 0x3C, 0x00, T, nullptr, true), nullptr);
}

// A take of 4 beats with `per_beat` controller events in each.
std::vector<EventCell> controller_take(int per_beat) {
    std::vector<EventCell> take{song::make_start_mark()};
    for (int b = 0; b < 4; ++b) {
        take.push_back(song::make_beat_mark(b));
        for (int i = 0; i < per_beat; ++i) take.push_back(song::make_event(i, 0xB0, 1, i));
    }
    take.push_back(song::make_end_mark());
    return take;
}

TEST(MergeSmallPool, ATakeThatDoesNotFitLeavesTheTrackAsItWas) {
    auto owner = testing::make_song(4);
    Song& song = *owner;
    one_long_note(song);  // two blocks, one block free
    const std::string before = track_text(song, T);
    // A take of 4 beats with 300 events: the window's 4 beats do not make room.
    const std::vector<EventCell> take = controller_take(75);
    EXPECT_EQ(merge_beats(song, MergeRequest{T, 8, 4, take.data(), 1, false}), MergeFailure::room);
    EXPECT_EQ(track_text(song, T), before);
    // Appending: the mix does not fit the one free block.
    EXPECT_EQ(merge_beats(song, MergeRequest{T, 8, 4, take.data(), 1, true}), MergeFailure::mix);
    EXPECT_EQ(track_text(song, T), before);
    EXPECT_EQ(song.pool.top(), song.pool.block_count());
    EXPECT_EQ(song::check_track(song, T), "");
}

TEST(MergeSmallPool, AnAppendThatDoesNotFitLeavesTheTrackAsItWas) {
    auto owner = testing::make_song(5);  // two blocks free
    Song& song = *owner;
    one_long_note(song);
    const std::string before = track_text(song, T);
    const std::vector<EventCell> take = controller_take(38);
    // The mix takes both free blocks; the track would need a third.
    EXPECT_EQ(merge_beats(song, MergeRequest{T, 8, 4, take.data(), 1, true}), MergeFailure::room);
    EXPECT_EQ(track_text(song, T), before);
    EXPECT_EQ(song.pool.top(), song.pool.block_count());
    // Overwriting needs no mix buffer and fits.
    EXPECT_EQ(merge_beats(song, MergeRequest{T, 8, 4, take.data(), 1, false}), MergeFailure::none);
    EXPECT_EQ(song::check_track(song, T), "");
    EXPECT_EQ(testing::unpaired_note(song, T), "");
}

TEST(MergeSmallPool, AMixThatOverflowsItsBufferFails) {
    auto owner = testing::make_song(4);
    Song& song = *owner;
    ASSERT_TRUE(song.create_track(200, T));
    std::vector<EventCell> take{song::make_start_mark(), song::make_beat_mark(0)};
    for (int i = 0; i < 150; ++i) take.push_back(song::make_event(i, 0xB0, 1, 1));
    take.push_back(song::make_end_mark());
    // One free block holds 126 cells of mix.
    EXPECT_EQ(merge_beats(song, MergeRequest{T, 8, 1, take.data(), 1, true}), MergeFailure::mix);
    EXPECT_EQ(song.pool.top(), song.pool.block_count());
    EXPECT_EQ(song.slots[T].beats, 200);
}

}  // namespace
}  // namespace seq::edit
