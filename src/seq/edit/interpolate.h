#pragma once
// Interpolation of one event kind over a range: the events already there
// are joined by straight lines sampled every `step` ticks.
//
// At each P = start, start + step, ... while P < end (the start is always
// taken): the left event is the last of the kind at or before P, the right
// one the first after P; when only one exists the other is the same value
// 100 ticks away. The value at P is left + (P - lp) * (right - left) / (rp - lp),
// written with the left event's status wherever it differs from the value
// written before. With keep_gaps, a P one step or more but less than two
// after the left event takes the left value, and from two steps on nothing
// is written, so gaps between events stay empty.
//
// The result replaces the range: every event of the kind from start up to
// (not including) end goes, the written events go in before cells of equal
// tick. An end past the track's last beat becomes tick 191 of its last beat.

#include <cstdint>

#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

struct Interpolation {
    std::int32_t start = 0, end = 0;  // absolute ticks
    int step = 12;                    // 1..192
    int kind = 7;
    bool keep_gaps = false;
};

// "Interpolation done"; "Track empty" for a track without events;
// "Unable to interpolate" when no event of the kind leads into the range or
// the result would not fit the track (checked before anything is removed;
// mended: the output is never written past its room).
EditResult interpolate(song::Song& song, int track, const Interpolation& in);

}  // namespace seq::edit
