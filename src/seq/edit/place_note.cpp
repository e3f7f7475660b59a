// place_note: insert the note-on, check the key around it, insert the
// note-off; a refusal undoes what was inserted, beats added included.
#include "seq/edit/place_note.h"

#include <algorithm>

namespace seq::edit {

namespace {

using song::EventCell;
using song::Song;
using song::TICKS_PER_BEAT;

// The class of a note cell with its done mark ignored (0 for other cells).
std::uint8_t note_class(const EventCell& c) {
    if (!c.is_event()) return 0;
    const std::uint8_t cls = (c.status | 0x80) & 0xF0;
    return cls == song::NOTE_ON || cls == song::NOTE_OFF ? cls : 0;
}

// The nearest note cell of the key before `at` is a note-on.
bool key_sounding_before(const EventCell* at, int key) {
    for (const EventCell* c = at - 1; !c->is_start_mark(); --c)
        if (c->data1 == key && note_class(*c)) return note_class(*c) == song::NOTE_ON;
    return false;
}

// A note-on of the key after `at`, at or before absolute position `end`.
bool key_starts_before(const EventCell* at, int key, std::int64_t end) {
    std::int64_t beat = Song::beat_of(at);
    for (const EventCell* c = at + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            beat = c->beat_number();
            if (beat * TICKS_PER_BEAT > end) return false;
            continue;
        }
        if (!c->is_event()) continue;
        if (beat * TICKS_PER_BEAT + c->tick > end) return false;
        if (c->data1 == key && note_class(*c) == song::NOTE_ON) return true;
    }
    return false;
}

// What the track was before the note-on went in, to undo it exactly.
struct TrackBefore {
    bool had_cells;
    int cells;
    int beats;
    std::uint8_t flags;
};

void undo_note_on(Song& song, int slot, EventCell* note_on, const TrackBefore& before) {
    song::TrackHeader& h = song.slots[slot];
    song.remove_cell(note_on, slot);
    if (!before.had_cells) {
        song.pool.run_free(slot);
        h.cells = 0;
        h.beats = 0;
        h.track_flags = before.flags;
        return;
    }
    const int added = h.cells - before.cells;  // empty beats put in before the END_MARK
    if (added > 0) song.close_cells(slot, h.events + h.cells - 1 - added, added);
    h.beats = static_cast<std::uint16_t>(before.beats);
}

}  // namespace

NotePlacement place_note(Song& song, const NoteSpec& note, int slot, EventCell* hint) {
    NotePlacement out;
    if (!song::is_slot(slot) || note.key < 0 || note.key > 127) return out;
    song::TrackHeader& h = song.slots[slot];
    const TrackBefore before{h.events && h.cells >= 2, h.cells, h.beats, h.track_flags};
    const std::int64_t start = std::int64_t{note.beat} * TICKS_PER_BEAT + note.tick;
    const std::int64_t end = start + std::max<std::int64_t>(note.length, 1) - 1;
    if (note.beat < 0 || note.beat >= song::MAX_BEATS || note.tick < 0 || note.tick >= TICKS_PER_BEAT) {
        out.result = Placement::no_room_on;
        return out;
    }
    // A note-off past the last beat can never go in: refuse before touching the track.
    if (end >= std::int64_t{song::MAX_BEATS} * TICKS_PER_BEAT) {
        out.result = Placement::no_room_off;
        return out;
    }

    const int channel = note.channel & 0x0F;
    EventCell* on = song.insert_event(note.beat, note.tick, song::NOTE_ON | channel, note.key, note.velocity & 0x7F,
                                      slot, hint, true);
    if (!on) {
        out.result = Placement::no_room_on;
        return out;
    }
    Placement refused = Placement::placed;
    if (key_sounding_before(on, note.key))
        refused = Placement::key_sounding;
    else if (key_starts_before(on, note.key, end))
        refused = Placement::key_inside;
    EventCell* off = nullptr;
    if (refused == Placement::placed) {
        off = song.insert_event(static_cast<int>(end / TICKS_PER_BEAT), static_cast<int>(end % TICKS_PER_BEAT),
                                song::NOTE_OFF | channel, note.key, note.off_velocity & 0x7F, slot, on, true);
        if (!off) refused = Placement::no_room_off;
    }
    if (refused != Placement::placed) {
        undo_note_on(song, slot, on, before);
        out.result = refused;
        return out;
    }
    // The note-off went in after the note-on, which therefore stayed where it was.
    song.recompute_summaries(note.beat, static_cast<int>(end / TICKS_PER_BEAT), slot, song::SUMMARY_NOTES);
    out.result = Placement::placed;
    out.note_on = on;
    out.note_off = off;
    return out;
}

}  // namespace seq::edit
