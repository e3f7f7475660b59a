#pragma once
// Replacing or mixing a run of a track's beats with a cell list, as one
// edit that either completes or leaves the track as it was: the room for
// the whole result is counted before a beat is deleted.
//
// Used by join (block and track) and by the merge of a recorded take:
//  - overwriting: beats start..start+beats-1 are replaced by the list;
//  - appending: they are first mixed with the list (mix_beats), and the
//    notes the replacement split at both ends are joined again.

#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

enum class MergeFailure {
    none,
    mix,   // the mix did not fit its buffer ("Impossible to append", "Unable to join")
    room,  // the result does not fit the track or the pool ("No more memory left to manipulate track")
};

struct MergeRequest {
    int slot = 0;
    int start = 0;   // beat 0..9999
    int beats = 0;   // the window; cut to what lies before beat 10000
    // A START_MARK-first list: the take (overwriting: exactly `beats` beats
    // are used) or the list mixed in `copies` times (appending).
    const song::EventCell* source = nullptr;
    int copies = 1;
    bool appending = false;
};

// Nothing changes on failure; the pool's top buffers are all given back.
MergeFailure merge_beats(song::Song& song, const MergeRequest& request);

// A recorded take into its track (merge_beats), said as the editor says it:
// a take that does not fit leaves the track as it was and reports "No more
// memory left to manipulate track" (or "Impossible to append").
EditResult merge_take(song::Song& song, const MergeRequest& request);

}  // namespace seq::edit
