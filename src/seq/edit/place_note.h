#pragma once
// place_note: puts one note (its note-on and its note-off) into a track, or
// refuses and leaves the track exactly as it was.
//
// Used by every command that creates or moves a note: the time and length
// manipulations, and the note editing of the Note view (insert, move, resize,
// step entry, progressions).
//
//   NotePlacement r = place_note(song, {beat, tick, length, channel, key,
//                                       velocity, off_velocity}, slot, hint);
//   if (r.placed()) ... r.note_on, r.note_off are the two new cells
//
// The note-on (0x90 | channel, key, velocity) goes to (beat, tick) after the
// cells of equal tick; its note-off (0x80 | channel, key, off_velocity) to
// the absolute position start + length - 1 (a length below 1 counts as 1),
// after the cells of equal tick. The placement is refused when
//   - the nearest note cell of the key before the new note-on (any channel)
//     is a note-on: the key is still sounding there (key_sounding);
//   - a note-on of the key (any channel) lies after the new note-on and at
//     or before the note's end (key_inside);
//   - the note-on cannot be inserted: a beat outside 0..9999, the track's
//     cell limit, a full pool (no_room_on);
//   - the note-off cannot be inserted likewise (no_room_off).
// Empty beats are added when the note lies past the track's end, and a slot
// without cells becomes a track; a refusal takes them away again.
// Once placed, the beat summaries of the note's beats are recomputed (notes).
//
// Cells whose status has its top bit cleared (the done mark of a
// manipulation at work) count as the notes they are, so a note placed during
// a manipulation never overlaps one the manipulation moved before.
//
// Cell addresses of the slot stay valid across a call except where cells move
// up to make room: note_on and note_off of the result are current.

#include <cstdint>

#include "seq/song/song.h"

namespace seq::edit {

struct NoteSpec {
    int beat = 0;
    int tick = 0;              // 0..191
    std::int32_t length = 1;   // ticks from note-on to note-off plus 1
    int channel = 0;           // 0..15, the status nibble
    int key = 60;              // 0..127
    int velocity = 100;        // data 2 of the note-on
    int off_velocity = 0;      // data 2 of the note-off
};

enum class Placement {
    placed,
    key_sounding,  // the key is still sounding at the note's start
    key_inside,    // another note of the key starts inside the new note
    no_room_on,    // no room for the note-on
    no_room_off,   // no room for the note-off
};

struct NotePlacement {
    Placement result = Placement::no_room_on;
    song::EventCell* note_on = nullptr;   // the new cells when placed, else null
    song::EventCell* note_off = nullptr;
    bool placed() const { return result == Placement::placed; }
};

// `hint`: a cell of the track at or before the note's beat where the search
// for the beat may start (null: from the track's start).
NotePlacement place_note(song::Song& song, const NoteSpec& note, int slot, song::EventCell* hint = nullptr);

}  // namespace seq::edit
