#pragma once
// The Global view's Track menu and beat commands.
//
// Each Track menu entry is one function. Inserting and deleting track slots
// renumbers the tracks above: the solo track (kept by the UI, -1 for none)
// and the block track follow their tracks, and go when their track goes.
// Like the Block menu, these act only while no pass runs.

#include "seq/edit/block.h"
#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

// --- Track menu ---
EditResult track_insert(song::Song& song, int& solo_track);  // i
EditResult track_delete(song::Song& song, int& solo_track);  // d
EditResult track_copy(song::Song& song);                     // c
EditResult track_cut(song::Song& song);                      // k
EditResult track_paste(song::Song& song);                    // p
EditResult track_join(song::Song& song);                     // j
EditResult track_erase(song::Song& song);                    // e
EditResult track_mark(song::Song& song);                     // m

// Gives a track's blocks back and clears its data bit; the settings stay.
// True when it held data.
bool erase_track(song::Song& song, int track);

// --- beat commands at the cursor (counts in display units) ---
// i: after "Number of beats/measures to insert=" and "Cut notes ? (y/N)".
EditResult beats_insert(song::Song& song, const EditCursor& at, int units, bool cut_notes);
// d: after "Number of beats/measures to delete=".
EditResult beats_delete(song::Song& song, const EditCursor& at, int units);
// Ins and Del: one display unit, without a prompt.
EditResult beat_insert_key(song::Song& song, const EditCursor& at);
EditResult beat_delete_key(song::Song& song, const EditCursor& at);
// The prompts' upper bound: 9999 beats in display units.
int beats_prompt_max(int display_unit);

}  // namespace seq::edit
