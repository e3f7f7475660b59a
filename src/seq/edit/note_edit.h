#pragma once
// Editing single notes of a track, as the Note view does: insert, delete,
// move, resize, and change the key, the velocities or the channel of the
// note found by find_note (note_find.h).
//
// A refused edit leaves the track exactly as it was. Moves and resizes take
// the note out and put it back with place_note; while they look for room the
// note's two cells are kept as void cells in place, so a refusal puts the
// note back where it was, in its place among cells of equal tick.

#include "seq/edit/edit_result.h"
#include "seq/edit/note_find.h"
#include "seq/edit/place_note.h"
#include "seq/song/song.h"

namespace seq::edit {

// A new note: place_note, a slot without cells first getting a body of one
// beat. "Note inserted"; "Unable to insert"; "Not enough memory" when the
// body cannot be made.
EditResult insert_note(song::Song& song, int track, const NoteSpec& note);

// The note-on and note-off of a note go. "Note deleted".
EditResult delete_note(song::Song& song, int track, const FoundNote& note);

// The note put back at (beat, tick) with `length` ticks, its key, channel and
// velocities kept: "Note moved" or "Note length changed" (by `resize`);
// refused: "Unable to move" / "Unable to resize". A note without a note-off
// cannot be moved or resized.
EditResult move_note(song::Song& song, int track, const FoundNote& note, int beat, int tick,
                     std::int32_t length, bool resize);

// The key of both cells, unless a note of the new key (any channel) sounds at
// the note's start or starts or ends inside it: "Note key changed" /
// "Unable to pitch".
EditResult change_note_key(song::Song& song, int track, const FoundNote& note, int key);

// The note-on's velocity (1..127: a note-on of 0 would read as a note-off)
// or the note-off's release velocity (0..127).
EditResult change_note_velocity(song::Song& song, int track, const FoundNote& note, int velocity, bool release);

// The channel nibble (0..15) of both cells: "Note channel changed".
EditResult change_note_channel(song::Song& song, int track, const FoundNote& note, int channel);

}  // namespace seq::edit
