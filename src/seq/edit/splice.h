#pragma once
// The beat splice: every structural edit of a track — inserting empty
// beats, deleting beats, inserting copies of a cell list, replacing beats by
// a cell list — is one call of splice().
//
// The splice works in place in the track's run. It first plans the whole
// result (the notes it must cut, seal and reopen, the beats that fall past
// 9999) and counts its cells; when the track would exceed 16380 cells or the
// pool cannot give the blocks, it fails before touching the track. So a
// splice either completes or changes nothing, and never leaves half-notes.
//
// Notes and beats:
//  - cut_notes: a note sounding at the splice point ends at tick 191 of the
//    beat before it and, when it still sounds after the spliced beats, starts
//    again at tick 0 of the beat after them;
//  - seal_copies: each inserted copy begins with note-ons for the notes that
//    end in it without beginning there, and ends with note-offs for the
//    notes still sounding at its end, so a copy never leaves a note open;
//  - a track never passes beat 9999: beats pushed past it are dropped, and
//    notes that sounded into them end at tick 191 of beat 9999.

#include "seq/song/note_set.h"
#include "seq/song/song.h"

namespace seq::edit {

struct SpliceRequest {
    int slot = 0;
    int start = 0;   // beat 0..9999
    int remove = 0;  // beats deleted at start
    int insert = 0;  // empty beats (no source) or copies of the source
    // A cell list beginning with a START_MARK (the clipboard, a mix buffer);
    // never the track itself.
    const song::EventCell* source = nullptr;
    bool cut_notes = false;
    bool seal_copies = false;
    bool shift_loop = false;
    // Paste rule: copies stop when start + 1 + k * t would exceed 9998. The
    // merge turns it off and inserts its one list whole.
    bool limit_copies = true;
    // Mixing rather than replacing: a note of the track that sounds across
    // all the removed beats and that the inserted list never touches is not
    // cut, it sounds on through the new beats.
    bool keep_held_notes = false;
};

// What a splice did, for the operations that rejoin the notes it split.
struct SpliceOutcome {
    int inserted_beats = 0;
    int removed_beats = 0;
    song::NoteSet closed_at_start;  // note-offs put at tick 191 before the start
    song::NoteSet opened_at_start;  // note-ons sealing the first copy at its tick 0
    song::NoteSet closed_at_end;    // note-offs sealing the last copy at its tick 191
    song::NoteSet opened_at_end;    // note-ons at tick 0 of the beat after the splice
};

// False (track unchanged) when: the slot is not a track, start is outside
// 0..9999, a delete or an empty request meets a track without data, a pure
// delete finds no beat `start`, or the result does not fit. Callers name
// what they ask: splice(song, {.slot = t, .start = b, .remove = 2, .cut_notes = true}).
// An empty request (nothing removed or inserted) only pads the track to
// `start` beats.
bool splice(song::Song& song, const SpliceRequest& request, SpliceOutcome* outcome = nullptr);

// Number of copies of a t-beat list the paste rule lets in at start.
int copies_that_fit(int start, int t, int count);

// Beats of a cell list (its BEAT_MARKs), 0 for null.
int list_beats(const song::EventCell* list);

}  // namespace seq::edit
