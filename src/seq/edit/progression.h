#pragma once
// Note and event progressions: a series of notes or events from a start to
// an end position every `step` ticks, their keys or values on a straight
// line bent by a curve and shaken by a random range.
//
// With S and E the absolute start and end, D = E - S and d = P - S at each
// position P = S, S + step, ... while P <= E:
//   value = start + 4 * curve * (E - P) * d / D^2 + d * (end - start) / D
// each division truncating towards zero. The curve adds at most its value
// to the line, at the middle of the span; for the bender both the curve and
// D^2 are first divided by 40 (a D^2 below 40 then gives no curve at all).
// Mended: the terms are reckoned in 64 bits (D^2 of a long span overflows 32),
// and a span of 0 (S = E) gives the one note or event at S.

#include <cstdint>

#include "seq/edit/edit_result.h"
#include "seq/edit/random.h"
#include "seq/song/song.h"

namespace seq::edit {

// The line and curve at d ticks into a span of D ticks, before any random term.
std::int64_t progression_value(int from, int to, int curve, std::int64_t d, std::int64_t span, bool bender);

struct NoteProgression {
    std::int32_t start = 0, end = 0;  // absolute ticks
    int step = 12;                    // 1..19200
    int start_key = 60, end_key = 60;
    int start_velocity = 127, end_velocity = 127;
    int curve = 0;   // -100..100
    int random = 0;  // 0..127, on the key
    int channel = 0;  // 0..15
    std::int32_t length = 48;
};

// Places each note with place_note (velocity as both velocities; a note of
// velocity 0 or one refused is skipped). "Progression done"; "Not enough
// memory" when a slot without cells cannot get its body of one beat.
EditResult note_progression(song::Song& song, int track, const NoteProgression& p, Random& random);

struct EventProgression {
    std::int32_t start = 0, end = 0;
    int step = 12;
    int kind = 7;  // event number 0..131
    int start_value = 0, end_value = 0;
    int curve = 0;   // -32000..32000
    int random = 0;  // 0..(max - min)
    int channel = 0;
};

// Inserts an event wherever the value differs from the one written before,
// before cells of equal tick. "Progression done"; a failed insertion stops
// it: "Progression failed" (what went in stays); "Not enough memory".
EditResult event_progression(song::Song& song, int track, const EventProgression& p, Random& random);

}  // namespace seq::edit
