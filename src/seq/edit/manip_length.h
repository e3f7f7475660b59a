#pragma once
// The manipulations that change where notes end (Manip menu 2/3): legato,
// length change and unpedal; and beat continuity over the block (menu 3/3).
//
// A note's note-off moves: the new one is inserted first and the old one
// removed only once that succeeded, so a note whose new note-off finds no
// room keeps its length. Each note-on handled gets the done mark; at the end
// the marks are restored and the track's beat summaries recomputed.

#include "seq/edit/edit_result.h"
#include "seq/edit/manip.h"
#include "seq/edit/random.h"

namespace seq::edit {

// Each note ends `gap` ticks (1..191) before the next later note-on (of
// another key, where the next ones start too soon); a note followed by its
// own key too soon, or by nothing, stays.
EditResult legato(song::Song& song, const ManipBlock& block, int gap);
// l' = A + B * l / 100 + the random term of RND, at least 1, cut one tick
// before the next note-on of the key.
EditResult change_lengths(song::Song& song, const ManipBlock& block, int a, int b, int rnd, Random& random);
// A note released while the sustain pedal (controller 64) holds it ends one
// tick before the pedal's release or the next note-on of its key; with
// delete_pedal the block's controller-64 events then go.
EditResult unpedal(song::Song& song, const ManipBlock& block, bool delete_pedal);
// beat_continuity for every beat begin..end: "beat continuity ok for
// selection", or "Unable to beat-continue" for a track without data.
EditResult block_continuity(song::Song& song, const ManipBlock& block);

}  // namespace seq::edit
