#pragma once
// The manipulations that move notes and events in time (Manip menu 2/3):
// time expand, quantize, time glide and humanize.
//
// A note moves as a whole: lifted out of the track and put at its new place
// with place_note, with its channel, key and velocities. Positions are
// absolute ticks in 64 bits. Every note and event handled gets the done
// mark; at the end the marks are restored and the block track's beat
// summaries recomputed.
//
// Time expand and glide lose what finds no place at its new position (past
// beat 9999, or a note that would overlap one of its key) and say so.
// Quantize and humanize never lose a note: one that finds no new place stays
// exactly where it was, and the count of such notes is reported.

#include <cstdint>

#include "seq/edit/edit_result.h"
#include "seq/edit/manip.h"
#include "seq/edit/random.h"

namespace seq::edit {

// What a moving manipulation reports: its message, and how many notes kept
// their place because no new one took them.
struct MoveResult {
    EditResult result;
    int unmoved = 0;
};

// Rate 1..10000 %: a position p becomes base + c * (p - base) / 100 with
// base the block's begin, a note's length c * L / 100 (at least 1).
EditResult time_expand(song::Song& song, const ManipBlock& block, int rate);
// Divisor 1..192, rate 0..100 % (the part of the deviation kept), swing
// 0..100 % (50: a straight grid).
MoveResult quantize(song::Song& song, const ManipBlock& block, int divisor, int rate, int swing);
// By d ticks (-191..191); a position below 0 becomes 0.
EditResult time_glide(song::Song& song, const ManipBlock& block, int d);
// Each note moves by the random term of `max` ticks (up to two tries).
MoveResult humanize(song::Song& song, const ManipBlock& block, int max, Random& random);

// The grid point quantize moves a note at position p to.
std::int64_t quantized_position(std::int64_t p, int divisor, int rate, int swing);

}  // namespace seq::edit
