// The Block menu: selection commands and the clipboard edits.
#include "seq/edit/block.h"

#include <algorithm>

#include "seq/edit/merge.h"
#include "seq/edit/splice.h"

namespace seq::edit {

using song::Song;

namespace {


int clamp_beat(int beat) { return std::clamp(beat, 0, song::LAST_BEAT); }

// Rounds towards minus infinity, where plain integer division would round towards zero: 7 in units
// of 4 gives 4, and -3 gives -4 rather than 0. A unit of 1 or less returns the beat as it is,
// which also keeps zero out of the division.
int round_down(int beat, int unit) {
    if (unit <= 1) return beat;
    const int q = beat / unit;
    return (beat < 0 && beat % unit != 0 ? q - 1 : q) * unit;
}

// Relaxed order is enough here: only the mode's own value is tested, and no other data is read on
// the strength of it.
bool busy(const Song& song) { return song.state.pass_mode.load(std::memory_order_relaxed) != song::PASS_IDLE; }

const song::EventCell* clipboard(const Song& song) { return song.slots[song::SLOT_CLIPBOARD].events; }

// The data flag alone is not enough: the cell array must exist and hold at least two cells. The
// copies refuse a track that fails this, and block_join then splices instead of merging.
bool has_body(const Song& song, int track) {
    const song::TrackHeader& h = song.slots[track];
    return h.holds_data() && h.events && h.cells >= 2;
}

// Deletes the block's beats: the notes sounding across its ends are cut.
bool delete_block_beats(Song& song, const song::BlockSelection& s) {
    SpliceRequest rq;
    rq.slot = s.block_track;
    rq.start = s.begin_beat;
    // The end beat is exclusive: a block of 4 to 8 removes four beats, 4 to 7.
    rq.remove = s.end_beat - s.begin_beat;
    rq.cut_notes = true;
    // Paste over and wipe leave this flag unset, as they put back as many beats as they take out.
    rq.shift_loop = true;
    return splice(song, rq);
}

}  // namespace

// The tick is dropped and the beat goes down to the start of its display unit: beat 13 with a unit
// of 4 puts the cursor on 12. Units below 1 count as 1.
EditCursor cursor_of(const song::SongState& state, int display_unit) {
    const int unit = std::max(display_unit, 1);
    return EditCursor{state.current_track, clamp_beat(round_down(state.transport().beat, unit)), unit};
}

// Tests the data flag, not the length, so a filled clipboard can still have 0 beats; paste and
// join check for both cases.
bool clipboard_filled(const Song& song) { return song.slots[song::SLOT_CLIPBOARD].holds_data(); }

int clipboard_beats(const Song& song) { return clipboard_filled(song) ? song.slots[song::SLOT_CLIPBOARD].beats : 0; }

// The slot test must come first, because has_body indexes the slot array with the track number.
// The beat range is passed on as given; the menu commands run block_valid before they call this.
bool copy_block(Song& song, int track, int begin, int end) {
    if (!song::is_track_slot(track) || !has_body(song, track)) return false;
    return song.clipboard_copy_beats(track, begin, end);
}

bool copy_track(Song& song, int track) {
    if (!song::is_track_slot(track) || !has_body(song, track)) return false;
    return song.clipboard_copy_track(track);
}

EditResult clear_buffer(Song& song) {
    song::TrackHeader& clip = song.slots[song::SLOT_CLIPBOARD];
    // Only the data bit goes; the clipboard's other flags stay. With the counts it is cleared
    // before the pool call, so the clipboard already reads as empty if that call fails.
    clip.track_flags &= static_cast<std::uint8_t>(~song::TF_DATA);
    clip.cells = 0;
    clip.beats = 0;
    song.slots[song::SLOT_CLIPBOARD_HEADER].track_flags = 0;
    // An existing run is resized to one block; without one, a run of that size is allocated.
    const bool ok = song.pool.has_run(song::SLOT_CLIPBOARD) ? song.pool.run_resize(song::SLOT_CLIPBOARD, 1)
                                                            : song.pool.run_alloc(song::SLOT_CLIPBOARD, 1);
    return ok ? done(Info::buffer_cleared) : fail(Error::no_memory_buffer);
}

// Equal begin and end make an empty block, which is refused. The end is not compared with the
// track's length here; block_wipe does that for itself.
bool block_valid(const song::BlockSelection& s) {
    return s.begin_beat >= 0 && s.begin_beat < s.end_beat && song::is_track_slot(s.block_track);
}

EditResult block_copy(Song& song) {
    if (busy(song)) return {};
    const song::BlockSelection& s = song.state.selection;
    if (!block_valid(s)) return fail(Error::no_selected_block);
    if (!copy_block(song, s.block_track, s.begin_beat, s.end_beat)) return fail(Error::unable_to_copy);
    return done(Info::block_copied);
}

EditResult block_paste(Song& song, const EditCursor& at, int repeat) {
    if (busy(song)) return {};
    if (!clipboard_filled(song)) return fail(Error::buffer_empty);
    // An empty clipboard (0 beats) or no repeat pastes nothing.
    if (clipboard_beats(song) == 0 || repeat <= 0) return done(Info::block_pasted);
    // With a source, insert counts copies and not beats: a clipboard of 4 beats and a repeat of 2
    // bring in 8 beats at the cursor.
    if (!splice(song, {.slot = at.track,
                       .start = at.beat,
                       .insert = repeat,
                       .source = clipboard(song),
                       .cut_notes = true,
                       .seal_copies = true,
                       .shift_loop = true}))
        return fail(Error::unable_to_paste);
    return done(Info::block_pasted);
}

EditResult block_cut(Song& song) {
    if (busy(song)) return {};
    // Taken by value, so the range deleted is exactly the range copied, whatever the calls in
    // between do to the selection.
    const song::BlockSelection s = song.state.selection;
    if (!block_valid(s)) return fail(Error::no_selected_block);
    // The copy comes before the deletion, so when it fails no beats are taken out. When only the
    // deletion fails, the clipboard already holds the block.
    if (!copy_block(song, s.block_track, s.begin_beat, s.end_beat)) return fail(Error::unable_to_copy);
    if (!delete_block_beats(song, s)) return fail(Error::unable_to_delete);
    return done(Info::block_cut);
}

EditResult block_paste_over(Song& song, const EditCursor& at, int repeat) {
    if (busy(song)) return {};
    if (!clipboard_filled(song)) return fail(Error::buffer_empty);
    const int t = clipboard_beats(song);
    // As many beats are replaced as copies fit, so a paste cut short at the
    // end of the song never deletes beats it does not give back.
    const int copies = copies_that_fit(at.beat, t, repeat);
    // When no copy fits, the command still reports success and changes nothing.
    if (copies == 0) return done(Info::block_pasted_over);
    SpliceRequest rq;
    rq.slot = at.track;
    rq.start = at.beat;
    // Remove is in beats, insert in copies: three copies of a 4-beat clipboard replace 12 beats.
    rq.remove = copies * t;
    rq.insert = copies;
    rq.source = clipboard(song);
    rq.cut_notes = true;
    rq.seal_copies = true;
    if (!splice(song, rq)) return fail(Error::unable_to_paste_over);
    return done(Info::block_pasted_over);
}

EditResult block_join(Song& song, const EditCursor& at, int repeat) {
    if (busy(song)) return {};
    if (!clipboard_filled(song)) return fail(Error::buffer_empty);
    const int t = clipboard_beats(song);
    if (t == 0 || repeat <= 0) return done(Info::block_joined);
    // Without a body there are no events to merge with, so the copies are simply spliced in.
    if (!has_body(song, at.track)) {
        if (!splice(song, {.slot = at.track,
                           .start = at.beat,
                           .insert = repeat,
                           .source = clipboard(song),
                           .cut_notes = true,
                           .seal_copies = true}))
            return fail(Error::unable_to_paste);
        return done(Info::block_joined);
    }
    MergeRequest rq;
    rq.slot = at.track;
    rq.start = at.beat;
    // The merged stretch covers all copies: 4 beats with a repeat of 3 give 12.
    rq.beats = repeat * t;
    rq.source = clipboard(song);
    rq.copies = repeat;
    rq.appending = true;
    if (merge_beats(song, rq) != MergeFailure::none) return fail(Error::unable_to_join);
    return done(Info::block_joined);
}

EditResult block_delete(Song& song) {
    if (busy(song)) return {};
    const song::BlockSelection s = song.state.selection;
    if (!block_valid(s)) return fail(Error::no_selected_block);
    if (!delete_block_beats(song, s)) return fail(Error::unable_to_delete);
    // Moves the song position to where the removed block began, and only once the splice has
    // succeeded. block_cut leaves the position alone.
    song.state.set_transport(s.begin_beat, 0);
    return done(Info::block_deleted);
}

EditResult block_wipe(Song& song) {
    if (busy(song)) return {};
    const song::BlockSelection s = song.state.selection;
    if (!block_valid(s)) return fail(Error::no_selected_block);
    const int track = s.block_track;
    // A block starting at or past the track's end has nothing to wipe. Refusing it also keeps the
    // beat count below at 1 or more.
    if (!has_body(song, track) || s.begin_beat >= song.slots[track].beats) return fail(Error::unable_to_wipe);
    // As many empty beats come back as were deleted; the two steps are one
    // splice, so a wipe that does not fit changes nothing.
    const int beats = std::min<int>(s.end_beat, song.slots[track].beats) - s.begin_beat;
    SpliceRequest rq;
    rq.slot = track;
    rq.start = s.begin_beat;
    rq.remove = beats;
    // Without a source, insert counts empty beats. On a track of 10 beats, a block of 6 to 12
    // removes and returns four, 6 to 9.
    rq.insert = beats;
    rq.cut_notes = true;
    rq.seal_copies = true;
    if (!splice(song, rq)) return fail(Error::unable_to_wipe);
    return done(Info::block_wiped);
}

EditResult block_begin(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    song::BlockSelection& s = song.state.selection;
    // Either marker sets the track for the whole block: begin marked on track 2 and end on track 5
    // select beats of track 5.
    s.block_track = static_cast<std::uint8_t>(at.track);
    s.begin_beat = static_cast<std::int16_t>(clamp_beat(round_down(at.beat, at.unit)));
    s.begin_tick = 0;
    return done(Info::block_begin_marked);
}

EditResult block_end(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    song::BlockSelection& s = song.state.selection;
    s.block_track = static_cast<std::uint8_t>(at.track);
    // Stored without rounding and exclusive: with the cursor on beat 8, the last beat in the block
    // is 7. An end at or before the begin is accepted here and refused later by block_valid.
    s.end_beat = static_cast<std::int16_t>(clamp_beat(at.beat));
    s.end_tick = 0;
    return done(Info::block_end_marked);
}

EditResult block_zero(Song& song) {
    if (busy(song)) return {};
    song.state.selection.clear();
    return done(Info::block_to_zero);
}

EditResult block_glide(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    song::BlockSelection& s = song.state.selection;
    // The length must be taken before begin_beat is overwritten. Only the markers move, no cells;
    // both ends are clamped separately, so a block glided against the end of the song gets
    // shorter.
    const int length = s.end_beat - s.begin_beat;
    s.block_track = static_cast<std::uint8_t>(at.track);
    s.begin_beat = static_cast<std::int16_t>(clamp_beat(at.beat));
    s.end_beat = static_cast<std::int16_t>(clamp_beat(at.beat + length));
    return done(Info::block_glided);
}

int block_size_default(const Song& song, int display_unit) {
    const song::BlockSelection& s = song.state.selection;
    const int length = s.end_beat - s.begin_beat;
    // Whole units only: 10 beats in units of 4 give 2, and 3 beats give 0.
    return length > 0 ? std::min(length / std::max(display_unit, 1), song::LAST_BEAT) : 0;
}

EditResult block_size(Song& song, int size, int display_unit) {
    if (busy(song)) return {};
    song::BlockSelection& s = song.state.selection;
    // The size is clamped before it is multiplied. From begin beat 8, a size of 3 in units of 4
    // ends the block at 20; a size of 0 leaves an empty block, which block_valid refuses.
    const int end = s.begin_beat + std::clamp(size, 0, song::LAST_BEAT) * std::max(display_unit, 1);
    s.end_beat = static_cast<std::int16_t>(clamp_beat(end));
    return {};
}

EditResult block_translate(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    // The beat range stays, so the same beats are now selected on the cursor's track.
    song.state.selection.block_track = static_cast<std::uint8_t>(at.track);
    return done(Info::block_translated);
}

}  // namespace seq::edit
