#pragma once
// The manipulations that change values in place: set channel, velocity
// change, compression, event value change and event renumbering (Manip
// menu 1/3 and key u of menu 3/3). They work on the events of beats
// begin..end-1 of the block track and cannot fail once started; each
// returns its success message.
//
// t, where a formula uses it, is the position inside the block in ticks,
// (beat - begin) * 192 + tick. Every product is taken in 64 bits, every
// division truncates toward zero, results are clamped to their range.

#include "seq/edit/edit_result.h"
#include "seq/edit/manip.h"
#include "seq/edit/random.h"

namespace seq::edit {

// v' = A + v*B/100 + t*C/192 + random term of RND, clamped to 0..127.
struct ValueFormula {
    int a = 0;
    int b = 100;  // per cent
    int c = 0;    // per cent per beat
    int rnd = 0;
};

// Every event gets channel (1..16) in its status; tempo cells stay tempo
// cells. A note changes with its note-on: a note begun in the block changes
// whole, a note-off whose note-on lies before the block stays as it is.
EditResult set_channel(song::Song& song, const ManipBlock& block, int channel);
// Note-ons (velocity) and note-offs (release velocity).
EditResult change_velocity(song::Song& song, const ManipBlock& block, const ValueFormula& f, Random& random);
// With L = |threshold|: velocities below L (threshold >= 0) or above L
// (threshold < 0) become L + (v - L) * 100 / ratio.
EditResult compress(song::Song& song, const ManipBlock& block, int threshold, int ratio);
// The events of one event number (0..131): x' = A + x*B/100, plus t*C/192
// when C != 0, plus the random term, clamped to the kind's range.
EditResult change_event_values(song::Song& song, const ManipBlock& block, int number, const ValueFormula& f,
                               Random& random);
// Every event of number `from` becomes an event of number `to`, its value
// carried over (a bender value + 64 into another kind, a value - 64 into the
// bender) and clamped.
// Quirk: the new status is the plain status of the kind, channel 1, even on
// a track without a fixed channel.
EditResult renumber_events(song::Song& song, const ManipBlock& block, int from, int to);

// The value functions alone, for the tests and the benchmarks.
int changed_value(int value, std::int64_t t, const ValueFormula& f, int lo, int hi, Random& random);
int compressed_velocity(int v, int threshold, int ratio);
int renumbered_value(int value, int from, int to);

}  // namespace seq::edit
