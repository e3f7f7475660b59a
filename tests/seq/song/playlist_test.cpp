#include <gtest/gtest.h>

#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::fill_track;
using Playing = testing::SongTest;

TEST_F(Playing, SongLengthRule) {
    struct Case {
        int beats;
        int looping_beat;
        int loops;
        std::uint8_t flags;
        std::int32_t length;
    } cases[] = {
        {10, 4, 0x80 | 3, TF_DATA, 10},          // looping off
        {10, 4, LOOPS_NEW_TRACK, TF_DATA, 10},   // off, endless count kept
        {10, 4, 100, TF_DATA, 9999},             // endless
        {10, 4, 3, TF_DATA, 28},                 // 10 + 6 x 3
        {10, 4, 0, TF_DATA, 10},
        {10, 10, 3, TF_DATA, 10},                // loop region empty: no repetition
        {10, 50, 99, TF_DATA, 10},               // beyond the end: never negative
        {10, 50, 100, TF_DATA, 10},
        {10000, 0, 99, TF_DATA, 1000000},        // needs 32 bits
        {10, 0, 100, TF_DATA | TF_ARCHIVED, 0},  // archived tracks do not count
        {10, 0, 100, 0, 0},                      // no data
    };
    for (const Case& c : cases) {
        TrackHeader h;
        h.beats = static_cast<std::uint16_t>(c.beats);
        h.looping_beat = static_cast<std::uint16_t>(c.looping_beat);
        h.loops = static_cast<std::uint8_t>(c.loops);
        h.track_flags = c.flags;
        EXPECT_EQ(Song::track_play_length(h), c.length)
            << c.beats << " beats, loop at " << c.looping_beat << ", loops " << c.loops;
    }
    EXPECT_EQ(song.song_length(), 0);
    ASSERT_TRUE(song.create_track(12, 3));
    ASSERT_TRUE(song.create_track(20, 7));
    song.slots[7].track_flags |= TF_ARCHIVED;
    EXPECT_EQ(song.song_length(), 12);
    EXPECT_EQ(song.state.song_length, 12);
}

TEST_F(Playing, StartPositionWalksThroughTheRepetitions) {
    // Song beats 0 1 2 3 | 2 3 | 2 3, then the end.
    fill_track(song, 0, 4, {{2, 0, 0x90, 1, 1}, {3, 0, 0x80, 1, 0}});
    EventCell* list = song.slots[0].events;
    struct Case {
        int beat;
        int marker;  // track beat of the marker found; -1 = END
        int loops_left;
    } cases[] = {{0, 0, 2}, {3, 3, 2}, {4, 2, 1}, {5, 3, 1}, {6, 2, 0}, {7, 3, 0}, {8, -1, 0}, {50, -1, 0}};
    for (const Case& c : cases) {
        TrackHeader e = song.slots[0];
        e.loops = 2;
        e.loop_start = Song::find_beat(2, list);
        EventCell* at = Song::position_for_start(c.beat, e);
        if (c.marker < 0) {
            EXPECT_TRUE(at->is_end_mark()) << c.beat;
        } else {
            ASSERT_TRUE(at->is_beat_mark()) << c.beat;
            EXPECT_EQ(at->beat_number(), c.marker) << c.beat;
        }
        EXPECT_EQ(e.loops, c.loops_left) << c.beat;
    }
    TrackHeader e = song.slots[0];
    e.loops = LOOPS_ENDLESS;
    e.loop_start = Song::find_beat(2, list);
    EXPECT_EQ(Song::position_for_start(2001, e)->beat_number(), 3);
    EXPECT_EQ(e.loops, LOOPS_ENDLESS);
}

TEST_F(Playing, PlayListHoldsTheTracksThatPlay) {
    fill_track(song, 1, 4, {{0, 0, 0x90, 1, 1}, {2, 5, 0x80, 1, 0}});
    fill_track(song, 3, 4, {{1, 0, 0x90, 1, 1}});
    fill_track(song, 4, 4, {{1, 0, 0x90, 1, 1}});
    song.slots[4].track_flags |= TF_ARCHIVED;
    song.slots[1].loops = 2;  // looping on, but the loop region from beat 3 holds nothing
    song.slots[1].looping_beat = 3;
    song.slots[3].loops = 1;
    song.slots[3].looping_beat = 1;
    song.slots[3].track_flags |= TF_MUTED;

    EXPECT_EQ(song.build_playlist(-8), 2);
    const PlayList& pl = song.playlist;
    EXPECT_EQ(pl[0].play_index, 1);
    EXPECT_EQ(pl[1].play_index, 3);
    EXPECT_EQ(pl[2].play_index, NOT_PLAYING);
    EXPECT_EQ(song.slots[1].play_index, 0);
    EXPECT_EQ(song.slots[3].play_index, 1);
    EXPECT_EQ(song.slots[4].play_index, NOT_PLAYING);
    EXPECT_EQ(song.slots[0].play_index, NOT_PLAYING);
    EXPECT_EQ(pl[0].loops, 0);  // empty loop region
    EXPECT_EQ(pl[0].loop_start, nullptr);
    EXPECT_EQ(pl[0].beats, 0);
    EXPECT_EQ(*pl[0].events, make_event(0, 0x90, 1, 1));  // past the marker of beat 0
    EXPECT_EQ(pl[1].loops, 1);
    EXPECT_EQ(pl[1].loop_start, Song::find_beat(1, song.slots[3].events));

    // Starting at song beat 5 enters track 3's repetition at its beat 2.
    EXPECT_EQ(song.build_playlist(5, 3), 2);
    EXPECT_EQ(pl[1].events - song.slots[3].events, 5);  // START B0 B1 on B2, then here
    EXPECT_EQ(pl[1].loops, 0);
    EXPECT_EQ(pl[1].beats, 5);
    EXPECT_TRUE(pl[0].events->is_end_mark());
    // The solo track is unmuted, every other entry muted; the slots keep their flags.
    EXPECT_TRUE(pl[0].is_muted());
    EXPECT_FALSE(pl[1].is_muted());
    EXPECT_TRUE(song.slots[3].is_muted());
    EXPECT_FALSE(song.slots[1].is_muted());
}

}  // namespace
}  // namespace seq::song
