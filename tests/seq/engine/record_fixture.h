// Helpers for the recording tests: a take's cells as text, in the format of
// dump_track but with signed beat numbers (a count-down records below 0).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "seq/engine/take_buffer.h"
#include "seq/song/song.h"

namespace seq::engine::testing {

inline std::string dump_cells(const song::EventCell* c, int count) {
    std::string s;
    char buf[32];
    for (int i = 0; i < count; ++i) {
        if (!s.empty()) s += ' ';
        const song::EventCell& e = c[i];
        if (e.is_start_mark()) {
            s += "START";
        } else if (e.is_end_mark()) {
            s += "END";
        } else if (e.is_beat_mark()) {
            std::snprintf(buf, sizeof buf, "B%d", static_cast<int>(take_beat(e)));
            s += buf;
        } else if (e.is_void()) {
            s += "VOID";
        } else {
            std::snprintf(buf, sizeof buf, "%d:%02X,%02X,%02X", e.tick, e.status, e.data1, e.data2);
            s += buf;
        }
        if (e.is_end_mark()) break;
    }
    return s;
}

// A track's events as "BEAT.TICK:ST,D1,D2" (hex bytes), markers left out, so
// expectations do not depend on the beat summaries.
inline std::string events_of(const song::Song& song, int slot) {
    std::string s;
    char buf[40];
    int beat = -1;
    const song::EventCell* c = song.slots[static_cast<std::size_t>(slot)].events;
    for (; c && !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) beat = c->beat_number();
        if (!c->is_event()) continue;
        std::snprintf(buf, sizeof buf, "%d.%d:%02X,%02X,%02X", beat, c->tick, c->status, c->data1, c->data2);
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

// Note-ons of the track that no note-off of their channel and key ends
// before the next note-on of that key or the track's end.
inline int orphan_note_ons(song::Song& song, int slot) {
    int n = 0;
    song::EventCell* c = song.slots[static_cast<std::size_t>(slot)].events;
    for (; c && !c->is_end_mark(); ++c)
        if (c->is_note_on() && c->data2 != 0 && !song::Song::find_note_off(c)) ++n;
    return n;
}

// A take over a buffer of its own (not the pool's).
struct TakeOnHeap {
    explicit TakeOnHeap(int blocks, int capacity)
        : cells(static_cast<std::size_t>(blocks) * song::BLOCK_CELLS) {
        take.attach(cells.data(), blocks, capacity);
    }
    std::string dump() const { return dump_cells(cells.data(), take.count()); }
    std::vector<song::EventCell> cells;
    Take take;
};

}  // namespace seq::engine::testing
