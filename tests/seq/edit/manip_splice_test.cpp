/*
 * Checks the manipulations that cut notes at a block's edges or copy parts of a track into new
 * slots. Transpose works in place, so its tests compare the track's text, including after
 * failures, where it must be unchanged. The splits leave the block track as it is and fill free
 * slots from the lowest up, so their tests first mark slots as taken with TF_DATA to steer where
 * the results land. Failures come from a full track, an exhausted pool or too few free slots.
 */
#include "seq/edit/manip_splice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using SpliceManips = EditTest;

// Slots 0 to 2 lie below the block track and are the first that a split fills.
constexpr int T = 3;

struct TransposeCase {
    const char* name;
    const char* before;
    ManipBlock block;
    int d;
    const char* after;
};

// Keys move by d: 3C + 12 = 48, while 78 + 12 = 84 is above 7F, so that note loses both its
// events. A note across the block's edge is split at tick 191 and tick 0, and only the part inside
// changes key; the later part starts with the old note-off's velocity, 10.
TEST_F(SpliceManips, TransposeTable) {
    const TransposeCase cases[] = {
        {"up an octave, a key leaving the range is dropped",
         "b0 | 0:90 3C 64 | 5:90 78 64 | 9:80 78 00 | 10:80 3C 00 | 11:B0 07 64 | end", {T, 0, 1}, 12,
         "b0 | 0:90 48 64 | 10:80 48 00 | 11:B0 07 64 | end"},
        {"a note crossing the end is cut there, only its first part moves",
         "b0 | 100:90 3C 64 | b1 | 50:80 3C 10 | b2 | end", {T, 0, 1}, 12,
         "b0 | 100:90 48 64 | 191:80 48 64 | b1 | 0:90 3C 10 | 50:80 3C 10 | b2 | end"},
        {"a note crossing the begin: its part inside moves",
         "b0 | 100:90 3C 64 | b1 | 50:80 3C 10 | b2 | end", {T, 1, 2}, -2,
         "b0 | 100:90 3C 64 | 191:80 3C 10 | b1 | 0:90 3A 10 | 50:80 3A 10 | b2 | end"},
        {"a block past the track's end", "b0 | 0:90 3C 64 | 9:80 3C 00 | b1 | end", {T, 0, 9000}, 1,
         "b0 | 0:90 3D 64 | 9:80 3D 00 | b1 | end"},
    };
    for (const TransposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_track(song, T, c.before);
        const EditResult r = transpose(song, c.block, c.d);
        EXPECT_EQ(r.info, Info::transposed);
        EXPECT_EQ(text(T), c.after);
        expect_sound(T);
    }
}

TEST_F(SpliceManips, TransposeThatFindsNoRoomLeavesTheTrackAlone) {
    // The largest track, its first note held into beat 1: cutting it at a
    // block beginning there needs two cells more than a track may hold.
    testing::fill_largest(song, T);
    song::EventCell* c = song.slots[T].events;
    // Swapping a note-off with the beat mark behind it moves the note's end into beat 1. Ticks
    // count from the beat mark, so the moved event needs tick 0.
    ASSERT_TRUE(c[3].is_note_off() && c[4].is_beat_mark());
    std::swap(c[3], c[4]);
    c[4].tick = 0;
    ASSERT_EQ(song::check_track(song, T), "");
    const std::string before = text(T);
    EXPECT_EQ(transpose(song, ManipBlock{T, 1, 2}, 1).error, Error::unable_to_transpose);
    EXPECT_TRUE(text(T) == before);

    // No buffer to be had at all.
    std::vector<int> taken;
    while (song.pool.free_blocks() > 0) {
        const int n = std::min(song.pool.free_blocks(), song::MAX_RUN_BLOCKS);
        ASSERT_TRUE(song.pool.top_take(n));
        taken.push_back(n);
    }
    EXPECT_EQ(transpose(song, ManipBlock{T, 0, 5}, 1).error, Error::unable_to_transpose);
    EXPECT_TRUE(text(T) == before);
    // Buffers go back in the reverse of the order they were taken, last one first.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) song.pool.top_give(*it);
}

TEST_F(SpliceManips, SplitByKeyBoth) {
    set_track(song, T, "b0 | b1 | 0:90 3C 64 | 1:90 40 64 | 2:B0 07 64 | 50:80 3C 00 | 60:80 40 00 | b2 | 0:90 30 64 | 9:80 30 00 | end");
    std::strcpy(song.slots[T].name, "Piano");
    song.slots[T].track_flags = song::TF_DATA | 4;
    song.slots[T].initial_patch = 7;
    song.slots[0].track_flags |= song::TF_DATA;  // slot 0 is taken
    const std::string before = text(T);
    // Both notes lie in 3C..7F and go to slot 1, while the controller event goes to both results.
    // Beat 0 arrives empty, so the events keep their beat numbers, and the note in beat 2 is
    // outside the block.
    const EditResult r = split_by_key(song, ManipBlock{T, 1, 2}, 0x3C, 127, SplitOthers::both);
    EXPECT_EQ(r.info, Info::note_split);
    EXPECT_EQ(text(1), "b0 | b1 | 0:90 3C 64 | 1:90 40 64 | 2:B0 07 64 | 50:80 3C 00 | 60:80 40 00 | end");
    EXPECT_EQ(text(2), "b0 | b1 | 2:B0 07 64 | end");
    EXPECT_STREQ(song.slots[1].name, "Piano          ()");
    EXPECT_STREQ(song.slots[2].name, "Piano          )(");
    EXPECT_EQ(song.slots[1].track_flags, song::TF_DATA | 4);
    EXPECT_EQ(song.slots[2].initial_patch, 7);
    EXPECT_EQ(song.state.current_track, 1);
    EXPECT_EQ(text(T), before) << "the block track is not changed";
    expect_sound(1);
    expect_sound(2);
}

TEST_F(SpliceManips, SplitByKeyModesAndFailures) {
    set_track(song, T, "b0 | 0:90 3C 64 | 1:90 20 64 | 2:B0 07 64 | 50:80 3C 00 | 60:80 20 00 | end");
    // Key 3C lies in 30..40 and goes to the first result, key 20 to the second. With
    // SplitOthers::second the controller event follows the second only.
    EXPECT_EQ(split_by_key(song, ManipBlock{T, 0, 1}, 0x30, 0x40, SplitOthers::second).info, Info::note_split);
    EXPECT_EQ(text(0), "b0 | 0:90 3C 64 | 50:80 3C 00 | end");
    EXPECT_EQ(text(1), "b0 | 1:90 20 64 | 2:B0 07 64 | 60:80 20 00 | end");
    for (int s = 0; s < song::TRACK_COUNT; ++s) song.slots[s].track_flags |= song::TF_DATA;
    EXPECT_EQ(split_by_key(song, ManipBlock{T, 0, 1}, 0, 127, SplitOthers::none).error, Error::note_split_no_track);
}

TEST_F(SpliceManips, SplitByChannelTakesSlotsOnlyForChannelsWithEvents) {
    set_track(song, T, "b0 | 0:90 3C 64 | 1:99 24 64 | 2:F0 78 FF | 9:89 24 00 | 10:80 3C 00 | b1 | end");
    std::strcpy(song.slots[T].name, "A very long track name");
    song.slots[T].initial_patch = 7;
    // Only two slots are free: enough for the two channels that have events.
    for (int s = 0; s < song::TRACK_COUNT; ++s)
        if (s != 5 && s != 9) song.slots[s].track_flags |= song::TF_DATA;
    // Status bytes 90 and 99 give channels 1 and 10, so two slots are used. The F0 event goes with
    // channel 1, and the empty beat 1 is kept in both results.
    const EditResult r = split_by_channel(song, ManipBlock{T, 0, 2});
    EXPECT_EQ(r.info, Info::channel_split);
    EXPECT_EQ(text(5), "b0 | 0:90 3C 64 | 2:F0 78 FF | 10:80 3C 00 | b1 | end");
    EXPECT_EQ(text(9), "b0 | 1:99 24 64 | 9:89 24 00 | b1 | end");
    EXPECT_STREQ(song.slots[5].name, "A very long t C01");
    EXPECT_STREQ(song.slots[9].name, "A very long t C10");
    EXPECT_EQ(song.slots[9].track_flags, song::TF_DATA | 9);
    EXPECT_EQ(song.slots[9].initial_patch, song::NO_VALUE);
    EXPECT_EQ(song.slots[9].initial_bank, song::NO_BANK);
    // Both results are freed and slot 5 is marked taken again, which leaves one free slot for two
    // channels, so the split must fail.
    song.slots[9].track_flags = 0;
    song.pool.run_free(9);
    song.slots[5].track_flags = 0;
    song.pool.run_free(5);
    song.slots[5].track_flags |= song::TF_DATA;
    EXPECT_EQ(split_by_channel(song, ManipBlock{T, 0, 2}).error, Error::channel_split_no_track);
}

}  // namespace
}  // namespace seq::edit
