// Read-only searches along a cell list.
#include "seq/song/song.h"

namespace seq::song {

// Needs an exact number and looks only forward, so a beat that lies before `from` ends at the
// END_MARK.
EventCell* Song::find_beat(int beat, EventCell* from) {
    if (!from) return nullptr;
    for (EventCell* c = from;; ++c) {
        if (c->is_end_mark()) return c;
        if (c->is_beat_mark() && c->beat_number() == beat) return c;
    }
}

EventCell* Song::find_position(int beat, int tick, EventCell* from, bool strict) {
    if (!from) return nullptr;
    EventCell* c = from;
    for (;; ++c) {
        if (c->is_end_mark()) return strict ? nullptr : c;
        // Accepts a higher number too: if the wanted beat has no marker ahead, the next beat's
        // marker is used.
        if (c->is_beat_mark() && c->beat_number() >= beat) break;
    }
    // The next loop stops at a BEAT_MARK or END_MARK as well, so the result never leaves the beat.
    // With events at ticks 0, 24, 24 and 48, tick 24 yields the first of the two equal cells.
    ++c;
    while (c->is_void() || (c->is_event() && c->tick < tick)) ++c;
    return c;
}

EventCell* Song::find_end(EventCell* from) {
    if (!from) return nullptr;
    EventCell* c = from;
    while (!c->is_end_mark()) ++c;
    return c;
}

// A marker counts as its own beat, and the END_MARK gives the last beat. The walk needs a START or
// BEAT_MARK at or below the cell to stop.
int Song::beat_of(const EventCell* cell) {
    if (!cell) return 0;
    for (const EventCell* c = cell;; --c) {
        if (c->is_beat_mark()) return c->beat_number();
        if (c->is_start_mark()) return 0;
    }
}

// Bounded by `cells` rather than by the END_MARK, and the data bit is not consulted.
bool Song::is_empty(int slot) const {
    const TrackHeader& h = slots[slot];
    if (!h.events) return true;
    for (int i = 0; i < h.cells; ++i)
        if (h.events[i].is_event()) return false;
    return true;
}

namespace {

// The walk both partners share: from `from` one cell at a time in `step`'s
// direction to the list's end (or start), for an event cell of the same
// channel and key whose status class is `wanted`; one of class `stop` ends the
// walk empty-handed. Only event cells match: a BEAT_MARK's number bytes read
// like a status and a key (beat 640 = 0x80, 0x02), and must never pair with a note.
EventCell* find_partner(EventCell* from, int step, std::uint8_t wanted, std::uint8_t stop, int* beats_crossed) {
    int crossed = 0;
    EventCell* found = nullptr;
    if (from && from->is_event()) {
        const std::uint8_t want = wanted | from->channel();
        const std::uint8_t other = stop | from->channel();
        const std::uint8_t key = from->data1;
        for (EventCell* c = from + step; step > 0 ? !c->is_end_mark() : !c->is_start_mark(); c += step) {
            if (c->is_beat_mark()) {
                ++crossed;
                continue;
            }
            if (!c->is_event() || c->data1 != key) continue;
            if (c->status == want) {
                found = c;
                break;
            }
            if (c->status == other) break;
        }
    }
    if (beats_crossed) *beats_crossed = crossed;
    return found;
}

}  // namespace

EventCell* Song::find_note_off(EventCell* note_on, int* beats_crossed) {
    return find_partner(note_on, +1, NOTE_OFF, NOTE_ON, beats_crossed);
}

EventCell* Song::find_note_on(EventCell* note_off, int* beats_crossed) {
    return find_partner(note_off, -1, NOTE_ON, NOTE_OFF, beats_crossed);
}

}  // namespace seq::song
