// Track menu and beat commands.
#include "seq/edit/track_commands.h"

#include <algorithm>

#include "seq/edit/merge.h"
#include "seq/edit/splice.h"

namespace seq::edit {

using song::Song;

namespace {

// The menu and beat commands test this before anything else and return a default EditResult while
// a pass runs, so nothing is edited under it. The relaxed load only reads the mode and orders no
// other data.
bool busy(const Song& song) { return song.state.pass_mode.load(std::memory_order_relaxed) != song::PASS_IDLE; }

// The clamp keeps the index inside 0..TRACK_COUNT - 1, so callers may index song.slots with it
// unchecked.
int current(const Song& song) { return std::clamp(song.state.current_track, 0, song::TRACK_COUNT - 1); }

// The data bit alone is not enough: a track without a run, or with fewer than two cells, also
// counts as having no body. track_join then pastes instead of merging.
bool has_body(const Song& song, int track) {
    const song::TrackHeader& h = song.slots[track];
    return h.holds_data() && h.events && h.cells >= 2;
}

// One copy of the clipboard at beat 0 of a track without data. The copy is
// sealed, so a clipboard holding a block cut out of held notes still gives
// every note its note-off.
bool paste_into_empty(Song& song, int track) {
    // Because a source is given, insert counts copies of the list, not empty beats. When the
    // splice fails the track is as it was, so callers only have to report the error.
    return splice(song, {.slot = track,
                         .start = 0,
                         .insert = 1,
                         .source = song.slots[song::SLOT_CLIPBOARD].events,
                         .cut_notes = true,
                         .seal_copies = true});
}

}  // namespace

EditResult track_insert(Song& song, int& solo_track) {
    if (busy(song)) return {};
    const int slot = current(song);
    // The slot is made first: a failure here returns before the solo and block tracks are
    // renumbered.
    if (!song.insert_track_slot(slot)) return fail(Error::no_place_left);
    song::BlockSelection& s = song.state.selection;
    // The track at the slot itself moves up too, hence >=. With slot 3, solo 5 becomes 6 and solo
    // 3 becomes 4, while the last track drops off and ends the solo. The value -1 is below every
    // slot and stays.
    if (solo_track >= slot) solo_track = solo_track + 1 < song::TRACK_COUNT ? solo_track + 1 : -1;
    if (s.block_track >= slot) {
        if (s.block_track + 1 < song::TRACK_COUNT)
            ++s.block_track;
        else
            s.clear();
    }
    return done(Info::track_inserted);
}

EditResult track_delete(Song& song, int& solo_track) {
    if (busy(song)) return {};
    const int slot = current(song);
    song.delete_track_slot(slot);
    song::BlockSelection& s = song.state.selection;
    // With slot 3 deleted, solo 3 becomes -1, 5 becomes 4 and 2 stays.
    if (solo_track == slot)
        solo_track = -1;
    else if (solo_track > slot)
        --solo_track;
    if (s.block_track == slot)
        s.clear();
    else if (s.block_track > slot)
        --s.block_track;
    return done(Info::track_deleted);
}

EditResult track_copy(Song& song) {
    if (busy(song)) return {};
    if (!copy_track(song, current(song))) return fail(Error::unable_to_copy);
    return done(Info::track_copied);
}

EditResult track_cut(Song& song) {
    if (busy(song)) return {};
    const int slot = current(song);
    // Nothing is erased until the copy has succeeded, so a failed cut leaves the track whole.
    if (!copy_track(song, slot)) return fail(Error::unable_to_cut);
    erase_track(song, slot);
    return done(Info::track_cut);
}

EditResult track_paste(Song& song) {
    if (busy(song)) return {};
    if (!clipboard_filled(song)) return fail(Error::buffer_empty);
    const int slot = current(song);
    // A track of empty beats counts as empty; its beats make room for the paste.
    if (!song.is_empty(slot)) return fail(Error::track_not_empty);
    // The run must go back to the pool before the header is overwritten below, since that replaces
    // the slot's pointer and cell count.
    erase_track(song, slot);
    const song::TrackHeader& copy = song.slots[song::SLOT_CLIPBOARD_HEADER];
    // With flags of 0 in the clipboard header the slot keeps its own settings and receives only
    // the beats.
    if (copy.track_flags != 0) {
        song::TrackHeader& h = song.slots[slot];
        // This copies the clipboard's run pointer, loop pointer and counts along with the
        // settings. They are reset at once, or two headers would claim the same cells; the splice
        // then builds the slot's own run.
        h = copy;
        h.events = nullptr;  // the slot owns no run after the erase
        h.loop_start = nullptr;
        h.cells = 0;
        h.beats = 0;
        h.play_index = song::NOT_PLAYING;
        h.track_flags &= static_cast<std::uint8_t>(~song::TF_DATA);
    }
    // A clipboard without beats pastes settings alone and still succeeds.
    if (clipboard_beats(song) > 0 && !paste_into_empty(song, slot)) return fail(Error::unable_to_paste);
    return done(Info::track_pasted);
}

EditResult track_join(Song& song) {
    if (busy(song)) return {};
    if (!clipboard_filled(song)) return fail(Error::buffer_empty);
    const int slot = current(song);
    const int t = clipboard_beats(song);
    // A clipboard without beats has nothing to join, so this succeeds with the track untouched.
    if (t == 0) return done(Info::track_joined);
    if (!has_body(song, slot)) {
        if (!paste_into_empty(song, slot)) return fail(Error::unable_to_join);
        return done(Info::track_joined);
    }
    MergeRequest rq;
    rq.slot = slot;
    rq.start = 0;
    rq.beats = t;
    rq.source = song.slots[song::SLOT_CLIPBOARD].events;
    rq.copies = 1;
    rq.appending = true;
    if (merge_beats(song, rq) != MergeFailure::none) return fail(Error::unable_to_join);
    return done(Info::track_joined);
}

bool erase_track(Song& song, int track) {
    if (!song::is_track_slot(track)) return false;
    song::TrackHeader& h = song.slots[track];
    // Read before the bit is cleared below, because the return value tells whether there was data
    // to erase.
    const bool held = h.holds_data();
    song.pool.run_free(track);
    h.events = nullptr;
    h.cells = 0;
    h.beats = 0;
    h.track_flags &= static_cast<std::uint8_t>(~song::TF_DATA);
    return held;
}

EditResult track_erase(Song& song) {
    if (busy(song)) return {};
    // A track that held no data is still a success, but without the erased message.
    return erase_track(song, current(song)) ? done(Info::track_erased) : done();
}

EditResult track_mark(Song& song) {
    if (busy(song)) return {};
    const int slot = current(song);
    song::BlockSelection& s = song.state.selection;
    s.block_track = static_cast<std::uint8_t>(slot);
    s.begin_beat = 0;
    s.begin_tick = 0;
    // The end is the tick just past the last beat: a track of 8 beats is marked from beat 0 tick 0
    // to beat 8 tick 0. Without data both ends are 0.
    s.end_beat = static_cast<std::int16_t>(song.slots[slot].holds_data() ? song.slots[slot].beats : 0);
    s.end_tick = 0;
    return done(Info::track_marked);
}

// Rounds down to whole units: with 4 beats to the unit the bound is 2499, which is 9996 beats. A
// unit below 1 counts as 1.
int beats_prompt_max(int display_unit) { return song::LAST_BEAT / std::max(display_unit, 1); }

EditResult beats_insert(Song& song, const EditCursor& at, int units, bool cut_notes) {
    if (busy(song)) return {};
    // Clamping before multiplying keeps the product within 9999: 3000 units of 4 become 2499
    // units, or 9996 beats. Negative counts become 0.
    const int beats = std::clamp(units, 0, beats_prompt_max(at.unit)) * std::max(at.unit, 1);
    // A count of 0 must not reach splice(), which would take it as an empty request and pad the
    // track up to the cursor.
    if (beats == 0) return done();
    if (!splice(song, {.slot = at.track, .start = at.beat, .insert = beats, .cut_notes = cut_notes, .shift_loop = true}))
        return fail(Error::no_memory_track);
    return done();
}

EditResult beats_delete(Song& song, const EditCursor& at, int units) {
    if (busy(song)) return {};
    const int beats = std::clamp(units, 0, beats_prompt_max(at.unit)) * std::max(at.unit, 1);
    if (beats == 0) return done();
    // Notes are cut without asking, since the deleted beats may hold the note-offs of notes that
    // began earlier.
    if (!splice(song, {.slot = at.track, .start = at.beat, .remove = beats, .cut_notes = true, .shift_loop = true}))
        return fail(Error::no_memory_track);
    return done();
}

EditResult beat_insert_key(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    // cut_notes stays off, so a note held across the cursor sounds on through the new beats. The
    // lower bound of 1 keeps this from becoming an empty, padding request.
    if (!splice(song, {.slot = at.track, .start = at.beat, .insert = std::max(at.unit, 1), .shift_loop = true}))
        return fail(Error::no_memory_track);
    return done();
}

EditResult beat_delete_key(Song& song, const EditCursor& at) {
    if (busy(song)) return {};
    // A cursor past the track's last beat makes the splice fail, which is reported here as unable
    // to delete.
    if (!splice(song,
                {.slot = at.track, .start = at.beat, .remove = std::max(at.unit, 1), .cut_notes = true, .shift_loop = true}))
        return fail(Error::unable_to_delete);
    return done();
}

}  // namespace seq::edit
