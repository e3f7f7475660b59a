/*
 * Applies single-note edits to a track through the cell indices held in a FoundNote. Apart from
 * insertion, each edit first checks those indices with valid(). Key, velocity and channel are
 * rewritten in place, so the indices stay good; inserting, deleting and moving change the cell
 * list, and any FoundNote taken before must then be looked up again. New and moved notes both go
 * through place_note, which decides whether there is room.
 */
#include "seq/edit/note_edit.h"

#include <algorithm>

#include "seq/song/note_set.h"

namespace seq::edit {

using song::EventCell;

namespace {

// Checks that the indices lie in the track and still point at a note-on and, if the note has one,
// a note-off. Key and position are not compared, so the FoundNote must come from the track as it
// stands now.
bool valid(const song::Song& song, int track, const FoundNote& n) {
    const song::TrackHeader& h = song.slot(track);
    return song::is_track_slot(track) && n.found() && h.events && n.on < h.cells && h.events[n.on].is_note_on() &&
           (!n.has_off() || (n.off < h.cells && h.events[n.off].is_note_off()));
}

// Clamps the range to the song's beats, as a note's end may lie outside what the caller can vouch
// for.
void summarise(song::Song& song, int track, std::int32_t from, std::int32_t to) {
    song.recompute_summaries(std::max<std::int32_t>(from, 0), std::min<std::int32_t>(to, song::MAX_BEATS - 1), track,
                             song::SUMMARY_NOTES);
}

}  // namespace

EditResult insert_note(song::Song& song, int track, const NoteSpec& note) {
    if (!song::is_track_slot(track)) return fail(Error::unable_to_insert);
    if (!song.slot(track).events && !song.create_track(1, track)) return fail(Error::not_enough_memory);
    NoteSpec n = note;
    // Both velocities are brought into range before the cells are built: the note-on's is kept off
    // 0, while the release velocity may be 0.
    n.velocity = song::note_on_velocity(note.velocity);
    n.off_velocity = std::clamp(note.off_velocity, 0, 127);
    return place_note(song, n, track).placed() ? done(Info::note_inserted) : fail(Error::unable_to_insert);
}

EditResult delete_note(song::Song& song, int track, const FoundNote& note) {
    if (!valid(song, track, note)) return {};
    EventCell* cells = song.slots[track].events;
    // The note-off goes first because it lies after the note-on: with the cells at 5 and 9,
    // removing 9 leaves 5 where it is, while removing 5 first would shift the note-off to 8. The
    // cell pointer is read afresh for the second removal.
    if (note.has_off()) song.remove_cell(cells + note.off, track);
    song.remove_cell(song.slots[track].events + note.on, track);
    summarise(song, track, note.beat, note.has_off() ? note.off_beat : note.beat);
    return done(Info::note_deleted);
}

EditResult move_note(song::Song& song, int track, const FoundNote& note, int beat, int tick, std::int32_t length,
                     bool resize) {
    const EditResult refused = fail(resize ? Error::unable_to_resize : Error::unable_to_move);
    if (!valid(song, track, note) || !note.has_off()) return refused;
    EventCell* cells = song.slots[track].events;
    // Both cells are copied before they are voided; the copies supply the new note's key, channel
    // and velocities, and restore the old note on a refusal.
    const EventCell on = cells[note.on], off = cells[note.off];
    // Voided, the note no longer counts as sounding, so it cannot block its own new place when the
    // two overlap, as in a move by a few ticks or a resize. No cell is removed yet, so the indices
    // hold for the way back.
    cells[note.on] = EventCell{song::VOID_MARK, 0, 0, 0};
    cells[note.off] = EventCell{song::VOID_MARK, 0, 0, 0};
    const NoteSpec spec{beat, tick, std::max<std::int32_t>(length, 1), on.channel(), on.data1, on.data2, off.data2};
    if (!place_note(song, spec, track).placed()) {
        // place_note left the track as it was: the void cells are where they were.
        cells = song.slots[track].events;
        cells[note.on] = on;
        cells[note.off] = off;
        return refused;
    }
    // The old cells are swept out as voids and not by note.on and note.off, which the newly placed
    // cells may have shifted.
    song.remove_void(track);
    // Covers the beats the note has left, which its new place need not include.
    summarise(song, track, note.beat, note.off_beat);
    return done(resize ? Info::note_length_changed : Info::note_moved);
}

EditResult change_note_key(song::Song& song, int track, const FoundNote& note, int key) {
    if (!valid(song, track, note)) return {};
    key = std::clamp(key, 0, 127);
    // Must come before the scans; an unchanged key counts as a success.
    if (key == note.key) return done(Info::note_key_changed);
    EventCell* cells = song.slots[track].events;
    // Sounding at the start: the nearest note cell of the key before is a note-on.
    for (EventCell* c = cells + note.on - 1; !c->is_start_mark(); --c) {
        if (c->is_note() && c->data1 == key) {
            if (c->is_note_on()) return fail(Error::unable_to_pitch);
            break;
        }
    }
    // Starting or ending inside the note (up to its note-off, or the end).
    EventCell* last = note.has_off() ? cells + note.off : cells + song.slot(track).cells - 1;
    // Any note cell of the new key in between refuses the change. For a note at cells 4 and 9
    // going from key 60 to 62, a note-off of 62 at cell 3 is no obstacle, but a note-on of 62 at
    // cell 6 is. Without a note-off the scan runs to the last cell of the track.
    for (EventCell* c = cells + note.on + 1; c < last; ++c)
        if (c->is_note() && c->data1 == key) return fail(Error::unable_to_pitch);
    cells[note.on].data1 = static_cast<std::uint8_t>(key);
    if (note.has_off()) cells[note.off].data1 = static_cast<std::uint8_t>(key);
    return done(Info::note_key_changed);
}

EditResult change_note_velocity(song::Song& song, int track, const FoundNote& note, int velocity, bool release) {
    if (!valid(song, track, note)) return {};
    EventCell* cells = song.slots[track].events;
    // A release velocity needs a note-off to hold it; without one the result is empty and nothing
    // changes.
    if (release) {
        if (!note.has_off()) return {};
        cells[note.off].data2 = static_cast<std::uint8_t>(std::clamp(velocity, 0, 127));
        return done(Info::note_off_velocity_changed);
    }
    cells[note.on].data2 = song::note_on_velocity(velocity);
    return done(Info::note_velocity_changed);
}

EditResult change_note_channel(song::Song& song, int track, const FoundNote& note, int channel) {
    if (!valid(song, track, note)) return {};
    EventCell* cells = song.slots[track].events;
    // The channel wraps and is not clamped: 16 becomes 0. Both cells must get the same nibble,
    // since a note-off is matched to its note-on by channel and key.
    const auto nibble = static_cast<std::uint8_t>(channel & 0x0F);
    cells[note.on].status = static_cast<std::uint8_t>(song::NOTE_ON | nibble);
    if (note.has_off()) cells[note.off].status = static_cast<std::uint8_t>(song::NOTE_OFF | nibble);
    return done(Info::note_channel_changed);
}

}  // namespace seq::edit
