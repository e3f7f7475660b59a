// Shared setup for the song model tests: a song with a full-size pool, the
// slots initialised as at start-up, and a compact way to fill tracks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "seq/song/check.h"
#include "seq/song/song.h"

namespace seq::song::testing {

struct Ev {
    int beat, tick, status, data1, data2;
};

inline std::unique_ptr<Song> make_song(std::uint64_t free_bytes = DEFAULT_FREE_BYTES) {
    auto song = std::make_unique<Song>();
    EXPECT_TRUE(song->pool.pool_create(free_bytes));
    EXPECT_TRUE(song->init_slots());
    return song;
}

// Pool free bytes that give exactly n blocks.
inline std::uint64_t bytes_for_blocks(int n) {
    return POOL_RESERVED_BYTES + std::uint64_t(n) * POOL_BYTES_PER_BLOCK;
}

// Creates a track of `beats` beats and inserts the events in order (after equal ticks).
inline void fill_track(Song& song, int slot, int beats, const std::vector<Ev>& events) {
    ASSERT_TRUE(song.create_track(beats, slot));
    for (const Ev& e : events)
        ASSERT_NE(song.insert_event(e.beat, e.tick, e.status, e.data1, e.data2, slot, nullptr, true), nullptr)
            << "beat " << e.beat << " tick " << e.tick;
}

class SongTest : public ::testing::Test {
protected:
    std::unique_ptr<Song> owner = make_song();
    Song& song = *owner;

    std::string dump(int slot) const { return dump_track(song, slot); }
    void expect_sound(int slot) const { EXPECT_EQ(check_track(song, slot), "") << dump(slot); }
};

}  // namespace seq::song::testing
