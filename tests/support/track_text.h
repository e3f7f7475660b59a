// A compact text form of a track for the edit tests:
//   "b0 | 0:90 3C 64 | b1 | 96:80 3C 00 | end"
// beat markers as bN (summaries are left out), events as tick:status data1
// data2 in hex. The START_MARK is implied; "none" is a slot without cells.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "seq/song/check.h"
#include "seq/song/song.h"

namespace seq::edit::testing {

using song::EventCell;
using song::Song;

inline std::unique_ptr<Song> make_song(int blocks = 0) {
    auto s = std::make_unique<Song>();
    const std::uint64_t bytes = blocks > 0 ? song::POOL_RESERVED_BYTES + std::uint64_t(blocks) * song::POOL_BYTES_PER_BLOCK
                                           : song::DEFAULT_FREE_BYTES;
    EXPECT_TRUE(s->pool.pool_create(bytes));
    EXPECT_TRUE(s->init_slots());
    return s;
}

inline std::vector<EventCell> parse_cells(std::string_view text) {
    std::vector<EventCell> cells{song::make_start_mark()};
    std::string s(text);
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, '|')) {
        const auto a = item.find_first_not_of(' ');
        const auto b = item.find_last_not_of(' ');
        if (a == std::string::npos) continue;
        item = item.substr(a, b - a + 1);
        if (item == "end") {
            cells.push_back(song::make_end_mark());
        } else if (item[0] == 'b') {
            cells.push_back(song::make_beat_mark(std::stoi(item.substr(1))));
        } else {
            unsigned tick, st, d1, d2;
            if (std::sscanf(item.c_str(), "%u:%x %x %x", &tick, &st, &d1, &d2) != 4)
                ADD_FAILURE() << "bad cell text '" << item << "'";
            cells.push_back(song::make_event(int(tick), int(st), int(d1), int(d2)));
        }
    }
    return cells;
}

// Gives the slot these cells (a whole list, START to END); false when the
// pool has no room for them (the slot stays as it was).
inline bool install_cells(Song& song, int slot, const std::vector<EventCell>& cells) {
    if (!song.fit_run(slot, int(cells.size()))) return false;
    song::TrackHeader& h = song.slots[slot];
    std::copy(cells.begin(), cells.end(), h.events);
    h.cells = static_cast<std::uint16_t>(cells.size());
    h.track_flags |= song::TF_DATA;
    song.renumber_beats(slot);
    return true;
}

// Replaces the slot's cells by the text (which must end with "end").
inline void set_track(Song& song, int slot, std::string_view text) {
    const std::vector<EventCell> cells = parse_cells(text);
    ASSERT_TRUE(cells.back().is_end_mark()) << text;
    ASSERT_TRUE(install_cells(song, slot, cells));
}

// An event at an absolute time, for the random track builders.
struct Timed {
    int time;   // absolute ticks
    int order;  // the order of cells at the same time, lowest first
    EventCell cell;
};

// The cell list of `beats` beats holding the events, sorted by time and order.
inline std::vector<EventCell> list_of(std::vector<Timed> events, int beats) {
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::vector<EventCell> cells{song::make_start_mark()};
    std::size_t next = 0;
    for (int b = 0; b < beats; ++b) {
        cells.push_back(song::make_beat_mark(b));
        for (; next < events.size() && events[next].time / song::TICKS_PER_BEAT == b; ++next) {
            EventCell c = events[next].cell;
            c.tick = static_cast<std::uint8_t>(events[next].time % song::TICKS_PER_BEAT);
            cells.push_back(c);
        }
    }
    cells.push_back(song::make_end_mark());
    return cells;
}

inline std::string track_text(const Song& song, int slot) {
    const song::TrackHeader& h = song.slots[slot];
    if (!h.events || h.cells == 0) return "none";
    std::string out;
    char buf[32];
    for (int i = 1; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        if (!out.empty()) out += " | ";
        if (c.is_end_mark())
            out += "end";
        else if (c.is_beat_mark())
        {
            out += 'b';
            out += std::to_string(c.beat_number());
        }
        else if (c.is_void())
            out += "void";
        else {
            std::snprintf(buf, sizeof buf, "%u:%02X %02X %02X", c.tick, c.status, c.data1, c.data2);
            out += buf;
        }
    }
    return out;
}

// "" when every note-on of the track has its note-off and every note-off
// its note-on; otherwise the first cell without a partner.
inline std::string unpaired_note(const Song& song, int slot) {
    const song::TrackHeader& h = song.slots[slot];
    if (!h.events) return "";
    for (int i = 1; i < h.cells; ++i) {
        EventCell* c = h.events + i;
        if (c->is_note_on() && !Song::find_note_off(c))
            return "note-on without note-off at cell " + std::to_string(i) + " beat " + std::to_string(Song::beat_of(c));
        if (c->is_note_off() && !Song::find_note_on(c))
            return "note-off without note-on at cell " + std::to_string(i) + " beat " + std::to_string(Song::beat_of(c));
    }
    return "";
}

// Beats of text "b0 | b1 | ... | b(n-1) | end" with nothing in them.
inline std::string empty_beats(int first, int count) {
    std::string s;
    for (int b = first; b < first + count; ++b) {
        s += 'b';
        s += std::to_string(b);
        s += " | ";
    }
    return s;
}

// The largest track: 16380 cells, 5459 beats each holding a short note,
// and one controller.
inline void fill_largest(Song& song, int slot) {
    ASSERT_TRUE(song.fit_run(slot, song::MAX_CELLS));
    song::TrackHeader& h = song.slots[slot];
    EventCell* c = h.events;
    *c++ = song::make_start_mark();
    for (int b = 0; b < 5459; ++b) {
        *c++ = song::make_beat_mark(b);
        *c++ = song::make_event(0, 0x90, 0x3C, 0x64);
        *c++ = song::make_event(100, 0x80, 0x3C, 0x40);
    }
    *c++ = song::make_event(150, 0xB0, 0x07, 0x64);
    *c++ = song::make_end_mark();
    h.cells = static_cast<std::uint16_t>(c - h.events);
    h.track_flags |= song::TF_DATA;
    song.renumber_beats(slot);
}

class EditTest : public ::testing::Test {
protected:
    std::unique_ptr<Song> owner = make_song();
    Song& song = *owner;

    std::string text(int slot) const { return track_text(song, slot); }
    void expect_sound(int slot) const {
        EXPECT_EQ(song::check_track(song, slot), "") << text(slot);
        EXPECT_EQ(unpaired_note(song, slot), "") << text(slot);
    }
};

}  // namespace seq::edit::testing
