/*
 * Finds notes and events in a track and describes them by cell index. find_note and find_event
 * both scan a single beat from first_of_beat, and find_note passes its hit to note_at, which looks
 * up the matching note-off. The indices hold only until cells are inserted into or removed from
 * the track.
 */
#include "seq/edit/note_find.h"

namespace seq::edit {

using song::EventCell;

namespace {

// The cell returned may already be the next beat mark or the end mark when the beat is empty; the
// scans below then stop at once.
const EventCell* first_of_beat(const song::Song& song, int track, std::int32_t beat) {
    const song::TrackHeader& h = song.slot(track);
    if (!h.events || beat < 0 || beat >= h.beats) return nullptr;
    const EventCell* m = song::Song::find_beat(beat, h.events);
    return m && m->is_beat_mark() ? m + 1 : nullptr;
}

}  // namespace

std::int32_t position_of(const song::Song& song, int track, int index) {
    const EventCell* c = song.track_begin(track) + index;
    // A cell that is not an event counts as tick 0, so a beat mark gives the start of its beat.
    return song::absolute_ticks(song::Song::beat_of(c), c->is_event() ? c->tick : 0);
}

FoundNote note_at(const song::Song& song, int track, int index) {
    FoundNote n;
    const song::TrackHeader& h = song.slot(track);
    if (!h.events || index <= 0 || index >= h.cells) return n;
    EventCell* on = h.events + index;
    if (!on->is_note_on()) return n;
    n.on = index;
    n.beat = song::Song::beat_of(on);
    n.tick = on->tick;
    n.key = on->data1;
    n.channel = on->channel();
    n.velocity = on->data2;
    // Counts the beats passed on the way to the note-off: a note starting in beat 3 with 2 crossed
    // ends in beat 5. Without a note-off the off fields keep their defaults.
    int crossed = 0;
    if (EventCell* off = song::Song::find_note_off(on, &crossed)) {
        n.off = static_cast<int>(off - h.events);
        n.off_beat = n.beat + crossed;
        n.off_tick = off->tick;
        n.release = off->data2;
    }
    return n;
}

FoundNote find_note(const song::Song& song, int track, std::int32_t beat, int tick_from, int tick_to, int key) {
    const EventCell* c = first_of_beat(song, track, beat);
    if (!c) return {};
    for (; c->is_event() || c->is_void(); ++c) {
        // Voids are skipped before any tick test, since their tick is no position. Both tick
        // bounds are inclusive, and the first match on any channel wins; leaving at tick_to relies
        // on the cells being in tick order.
        if (c->is_void() || c->tick < tick_from) continue;
        if (c->tick > tick_to) break;
        if (c->is_note_on() && c->data1 == key)
            return note_at(song, track, static_cast<int>(c - song.track_begin(track)));
    }
    return {};
}

bool is_event_of(const EventCell& c, int kind) {
    if (!c.is_event()) return false;
    if (kind == song::EVENT_TEMPO) return c.status >= song::TEMPO_CHANGE;
    if (c.status_class() != song::status_of_event_number(kind)) return false;
    // Kinds below 128 also name the first data byte: kind 7 needs data1 to be 7. From 128 up the
    // status class alone decides.
    return kind >= 128 || c.data1 == kind;
}

int find_event(const song::Song& song, int track, std::int32_t beat, int tick_from, int tick_to, int kind) {
    const EventCell* c = first_of_beat(song, track, beat);
    if (!c) return -1;
    for (; c->is_event() || c->is_void(); ++c) {
        if (c->is_void() || c->tick < tick_from) continue;
        if (c->tick > tick_to) break;
        if (is_event_of(*c, kind)) return static_cast<int>(c - song.track_begin(track));
    }
    // -1 cannot be mistaken for a hit, as cell indices start at 0.
    return -1;
}

}  // namespace seq::edit
