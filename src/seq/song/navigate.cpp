// Note and event navigation for the Note and Event views.
#include "seq/song/song.h"

namespace seq::song {

namespace {

// Scans upward from the cell after `from`, so `from` itself is never returned. The beat is looked
// up once and then refreshed at each BEAT_MARK passed, so a hit already knows its beat. Only an
// END_MARK stops the loop, so the list must be closed by one.
template <typename Match>
CellPos scan_forward(EventCell* from, Match match) {
    if (!from || from->is_end_mark()) return {};
    int beat = Song::beat_of(from);
    for (EventCell* c = from + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            beat = c->beat_number();
            continue;
        }
        if (c->is_event() && match(*c)) return CellPos{c, beat, c->tick};
    }
    return {};
}

// Mirror of scan_forward, bounded by START. The marker that a cell belongs to lies below it, so
// the beat is unknown until beat_of walks further down from the hit.
template <typename Match>
CellPos scan_backward(EventCell* from, Match match) {
    if (!from || from->is_start_mark()) return {};
    for (EventCell* c = from - 1; !c->is_start_mark(); --c) {
        if (c->is_event() && match(*c)) return CellPos{c, Song::beat_of(c), c->tick};
    }
    return {};
}

// The requested class is cut to its high nibble, so 0xB3 selects the same cells as 0xB0.
bool matches_class(const EventCell& c, std::uint8_t status_class, int controller) {
    if (c.status_class() != (status_class & 0xF0)) return false;
    // The controller number counts only for control changes; with any other class it is ignored.
    return controller < 0 || c.status_class() != CONTROL_CHANGE || c.data1 == controller;
}

}  // namespace

CellPos Song::next_note_on(EventCell* from) {
    return scan_forward(from, [](const EventCell& c) { return c.status_class() == NOTE_ON; });
}

CellPos Song::prev_note_on(EventCell* from) {
    return scan_backward(from, [](const EventCell& c) { return c.status_class() == NOTE_ON; });
}

CellPos Song::next_event(EventCell* from, std::uint8_t status_class, int controller) {
    return scan_forward(from, [=](const EventCell& c) { return matches_class(c, status_class, controller); });
}

CellPos Song::prev_event(EventCell* from, std::uint8_t status_class, int controller) {
    return scan_backward(from, [=](const EventCell& c) { return matches_class(c, status_class, controller); });
}

CellPos Song::next_any_event(EventCell* from, bool skip_notes) {
    return scan_forward(from, [=](const EventCell& c) { return !skip_notes || !c.is_note(); });
}

CellPos Song::prev_any_event(EventCell* from, bool skip_notes) {
    return scan_backward(from, [=](const EventCell& c) { return !skip_notes || !c.is_note(); });
}

}  // namespace seq::song
