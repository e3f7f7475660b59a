#pragma once
// Beat continuity: a note that ends at tick 191 of the beat before a
// BEAT_MARK and starts again at tick 0 after it becomes one note again.

#include "seq/song/note_set.h"
#include "seq/song/song.h"

namespace seq::edit {

inline constexpr int CONTINUITY_NO_DATA = -1;
inline constexpr int CONTINUITY_NO_BEAT = -2;

// Number of notes rejoined at the start of `beat`; CONTINUITY_NO_DATA when
// the track holds no data, CONTINUITY_NO_BEAT when it has no such beat.
// With `only`, just the notes of those (channel, key)s are rejoined — the
// pairs an edit split itself, never two real notes that happen to touch.
int beat_continuity(song::Song& song, int slot, int beat, const song::NoteSet* only = nullptr);

}  // namespace seq::edit
