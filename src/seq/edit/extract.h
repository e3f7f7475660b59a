#pragma once
// Extraction (filtering out): notes or events of one kind removed from a
// range when their key or value lies within min..max and their channel
// matches. The unpedal command uses the event removal too.

#include <cstdint>

#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

struct Extraction {
    std::int32_t start = 0, end = 0;  // absolute ticks, end not included
    int min = 0, max = 127;           // keys, or values of the kind
    int channel = 0;                  // 1..16, 0 any
};

// Every note whose note-on lies in the range goes with its note-off; the
// beat summaries follow (mended: they were left stale). "Filter out done";
// "Unable to filter out" for a track without cells.
EditResult extract_notes(song::Song& song, int track, const Extraction& x);

// Every event of the kind (event number) in the range goes.
EditResult extract_events(song::Song& song, int track, int kind, const Extraction& x);

}  // namespace seq::edit
