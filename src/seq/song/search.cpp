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

// Only event cells match: a BEAT_MARK's number bytes read like a status and a
// key (beat 640 = 0x80, 0x02), and must never pair with a note.
EventCell* Song::find_note_off(EventCell* note_on, int* beats_crossed) {
    // Counts the markers up to where the search stops, so it can be non-zero although no partner
    // was found.
    int crossed = 0;
    EventCell* found = nullptr;
    if (note_on && note_on->is_event()) {
        // Partners must agree in channel, so whole status bytes are compared: channel value 2
        // looks for 0x82 and 0x92.
        const std::uint8_t off = NOTE_OFF | note_on->channel();
        const std::uint8_t on = NOTE_ON | note_on->channel();
        const std::uint8_t key = note_on->data1;
        for (EventCell* c = note_on + 1; !c->is_end_mark(); ++c) {
            if (c->is_beat_mark()) {
                ++crossed;
                continue;
            }
            if (!c->is_event() || c->data1 != key) continue;
            if (c->status == off) {
                found = c;
                break;
            }
            // The key is struck again before its release, so this note has no partner. With
            // note-ons at 0 and 48 and a note-off at 96, the off belongs to the one at 48.
            // Velocity is not looked at: a note-on with velocity 0 counts as a note-on.
            if (c->status == on) break;
        }
    }
    if (beats_crossed) *beats_crossed = crossed;
    return found;
}

// Mirror of find_note_off, so both give the same pairs. An event cell always has START somewhere
// below it, which ends the walk.
EventCell* Song::find_note_on(EventCell* note_off, int* beats_crossed) {
    int crossed = 0;
    EventCell* found = nullptr;
    if (note_off && note_off->is_event()) {
        const std::uint8_t off = NOTE_OFF | note_off->channel();
        const std::uint8_t on = NOTE_ON | note_off->channel();
        const std::uint8_t key = note_off->data1;
        for (EventCell* c = note_off - 1; !c->is_start_mark(); --c) {
            if (c->is_beat_mark()) {
                ++crossed;
                continue;
            }
            if (!c->is_event() || c->data1 != key) continue;
            if (c->status == on) {
                found = c;
                break;
            }
            // An earlier note-off of the key already closes whatever lies before it.
            if (c->status == off) break;
        }
    }
    // Written even for a null or non-event argument, which gives 0.
    if (beats_crossed) *beats_crossed = crossed;
    return found;
}

}  // namespace seq::song
