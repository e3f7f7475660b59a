#pragma once
// Shared helpers of the song file tests: a song in a pool, byte builders for
// hand-made files, and a readable view of a track's events.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "seq/files/byte_writer.h"
#include "seq/files/song_loader.h"
#include "seq/files/text_slot.h"
#include "seq/song/check.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"

namespace files_test {

using namespace seq::song;
using seq::files::ByteWriter;
using seq::files::LoadResult;
using seq::files::LoadStatus;

// One event as a test states it: beat, tick, status, data 1, data 2.
struct Ev {
    int beat, tick, status, d1, d2;
    friend bool operator==(const Ev&, const Ev&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Ev& e) {
        return os << "{" << e.beat << ":" << e.tick << " " << std::hex << e.status << " " << std::dec << e.d1
                  << " " << e.d2 << "}";
    }
};

inline std::vector<Ev> events_of(const Song& song, int slot) {
    std::vector<Ev> out;
    const TrackHeader& h = song.slots[slot];
    int beat = 0;
    for (int i = 0; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        if (c.is_beat_mark()) beat = c.beat_number();
        if (c.is_event()) out.push_back({beat, c.tick, c.status, c.data1, c.data2});
    }
    return out;
}

inline std::vector<EventCell> cells_of(const Song& song, int slot) {
    const TrackHeader& h = song.slots[slot];
    return h.events ? std::vector<EventCell>(h.events, h.events + h.cells) : std::vector<EventCell>{};
}

inline std::string name_of(const TrackHeader& h) { return std::string(h.name, strnlen(h.name, NAME_SIZE)); }

class SongFiles : public ::testing::Test {
protected:
    void SetUp() override { make_song(DEFAULT_FREE_BYTES); }
    void make_song(std::uint64_t free_bytes) {
        song = std::make_unique<Song>();
        ASSERT_TRUE(song->pool.pool_create(free_bytes));
        ASSERT_TRUE(song->init_slots());
    }

    LoadResult load(const std::vector<std::uint8_t>& image, bool append = false) {
        LoadResult r = seq::files::load_song_image(image, append, *song, config);
        check_all();
        return r;
    }
    // Every track that holds data must be sound, whatever the file held.
    void check_all() {
        for (int s = 0; s < TRACK_COUNT; ++s) {
            const TrackHeader& h = song->slots[s];
            if (h.holds_data()) {
                EXPECT_EQ(check_track(*song, s), "") << "slot " << s;
            } else {
                EXPECT_FALSE(song->pool.has_run(s)) << "slot " << s << " owns blocks without data";
            }
        }
    }
    int tracks_holding_data() const {
        int n = 0;
        for (int s = 0; s < TRACK_COUNT; ++s) n += song->slots[s].holds_data();
        return n;
    }
    // Builds a track in slot from events (beats are extended as needed).
    void add_track(int slot, int beats, const std::vector<Ev>& evs) {
        ASSERT_TRUE(song->create_track(beats, slot));
        for (const Ev& e : evs)
            ASSERT_NE(song->insert_event(e.beat, e.tick, e.status, e.d1, e.d2, slot, nullptr, true), nullptr);
        song->recompute_summaries(0, MAX_BEATS - 1, slot, SUMMARY_ALL);
    }

    std::unique_ptr<Song> song;
    shared::config::ConfigBlock config = shared::config::shipped_config();
};

}  // namespace files_test

namespace files_test {

// A version-12 file built by hand: head, texts, jokers, macros, then records.
struct V12File {
    int version = 12;
    int tempo = 120, beats_per_measure = 4, unzoom = 4;
    std::string notes, sysex;
    std::vector<int> jokers;
    std::vector<std::vector<int>> macros = std::vector<std::vector<int>>(10);
    ByteWriter records;

    // One track record; cells are the packed bytes from the START on.
    void record(int slot, std::initializer_list<int> cells, int flags = 0x10, std::string_view name = "",
                int patch = 0) {
        ByteWriter& w = records;
        w.u8(slot);
        w.u8(0);  // port
        w.u8(flags);
        w.le16(0);                       // delay
        w.u8(0);                         // velocity transpose
        w.u8(0);                         // key transpose
        w.u8(0xE4);                      // loops
        w.u8(0);                         // filters
        w.le16(0xFFFF);                  // bank
        w.u8(patch);
        w.u8(128);
        w.u8(128);
        w.le16(0);  // looping beat
        w.le16(0);  // beats
        w.text(name);
        w.u8(0);
        w.u8(0);  // unit flags
        w.u8(4);  // divisor
        for (int b : cells) w.u8(b);
    }
    void raw(std::initializer_list<int> bytes) {
        for (int b : bytes) records.u8(b);
    }

    std::vector<std::uint8_t> bytes() const {
        ByteWriter w;
        w.text("KOLM");
        w.le16(static_cast<unsigned>(version));
        w.le16(static_cast<unsigned>(tempo));
        w.le16(static_cast<unsigned>(beats_per_measure));
        w.le16(static_cast<unsigned>(unzoom));
        for (const std::string* t : {&notes, &sysex}) {
            if (t->empty()) {
                w.le16(0);
            } else {
                w.le16(static_cast<unsigned>(t->size() + 1));
                w.text(*t);
                w.u8(0);
            }
        }
        for (int j : jokers) {
            w.le16(static_cast<std::uint16_t>(j));
            w.u8(0);
        }
        w.le16(0xFFFF);
        w.u8(0);
        for (const auto& m : macros) {
            for (int k : m) w.le16(static_cast<std::uint16_t>(k));
            w.le16(0xFFFF);
        }
        std::vector<std::uint8_t> out = std::move(w.bytes());
        const std::vector<std::uint8_t>& r = const_cast<ByteWriter&>(records).bytes();
        out.insert(out.end(), r.begin(), r.end());
        return out;
    }
};

}  // namespace files_test
