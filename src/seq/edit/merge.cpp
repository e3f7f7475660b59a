// Replacing a window of beats by a list, or mixing a list into it.
#include "seq/edit/merge.h"

#include <algorithm>

#include "seq/edit/continuity.h"
#include "seq/edit/mix.h"
#include "seq/edit/splice.h"

namespace seq::edit {

MergeFailure merge_beats(song::Song& song, const MergeRequest& rq) {
    if (!song::is_track_slot(rq.slot) || !rq.source || rq.start < 0 || rq.start >= song::MAX_BEATS)
        return MergeFailure::room;
    const int beats = std::min(rq.beats, song::MAX_BEATS - rq.start);
    if (beats <= 0) return MergeFailure::none;

    MixBuffer mix;
    const song::EventCell* list = rq.source;
    int remove = beats;
    if (rq.appending) {
        mix = mix_beats(song, rq.slot, rq.start, rq.source, rq.copies, beats);
        if (!mix) return MergeFailure::mix;
        list = mix.cells;
    } else {
        // A take replaces as many beats as it holds, so a short take never
        // shortens the track.
        const int take_beats = list_beats(list);
        if (take_beats > song::MAX_BEATS - rq.start) return MergeFailure::room;
        remove = std::min(beats, take_beats);
    }

    // Deleting the window and inserting the list is one splice: its room is
    // counted before anything is deleted.
    SpliceRequest rq2;
    rq2.slot = rq.slot;
    rq2.start = rq.start;
    rq2.remove = remove;
    rq2.insert = 1;
    rq2.source = list;
    rq2.cut_notes = true;
    rq2.seal_copies = true;
    rq2.limit_copies = false;
    rq2.keep_held_notes = rq.appending;
    SpliceOutcome outcome;
    const bool ok = splice(song, rq2, &outcome);
    if (mix) song.pool.top_give(mix.blocks);
    if (!ok) return MergeFailure::room;

    if (rq.appending) {
        // Only the notes this splice split are joined again.
        const song::NoteSet at_start = outcome.closed_at_start & outcome.opened_at_start;
        const song::NoteSet at_end = outcome.closed_at_end & outcome.opened_at_end;
        if (at_start.any()) beat_continuity(song, rq.slot, rq.start, &at_start);
        if (at_end.any()) beat_continuity(song, rq.slot, rq.start + outcome.inserted_beats, &at_end);
    }
    return MergeFailure::none;
}

EditResult merge_take(song::Song& song, const MergeRequest& request) {
    switch (merge_beats(song, request)) {
    case MergeFailure::none: return done();
    case MergeFailure::mix: return fail(Error::impossible_to_append);
    case MergeFailure::room: break;
    }
    return fail(Error::no_memory_track);
}

}  // namespace seq::edit
