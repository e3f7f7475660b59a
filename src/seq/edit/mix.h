#pragma once
// The mix: a track's beats from a position merged with copies of a cell
// list into a new cell list in a top buffer of the pool — the heart of join
// and of appending a recorded take.
//
// Notes never overlap across the two streams: a note-on of a key that sounds
// in the other stream is dropped with its note-off. Within one stream the
// notes are followed by channel and key, so a note-off is never lost to
// another channel's note of the same key. Each copy of the list is sealed as
// a paste is: it opens the notes that end in it and closes the notes still
// sounding at its end, so a note never runs on from one copy into the next.

#include "seq/song/song.h"

namespace seq::edit {

struct MixBuffer {
    song::EventCell* cells = nullptr;  // START, `beats` beats, END; null when the mix failed
    int blocks = 0;                    // top blocks the caller gives back (top_give)
    explicit operator bool() const { return cells != nullptr; }
};

// Beats start..start+beats-1 of the track (stream A; what of them exists)
// mixed with `copies` consecutive copies of `source` (stream B, a list
// beginning with a START_MARK). Fails, holding no blocks, when no block is
// free or the result would pass 128 blocks less two cells.
MixBuffer mix_beats(song::Song& song, int slot, int start, const song::EventCell* source, int copies, int beats);

}  // namespace seq::edit
