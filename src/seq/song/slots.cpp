// Slot table: initialisation, track creation, slot insertion and deletion,
// settings copies.
#include <algorithm>

#include "seq/song/song.h"

namespace seq::song {

// Sets up the slot table and keeps its header records in step with the pool's run entries.
// Creating a track first sizes its run through fit_run, then writes the markers; insertion and
// deletion shift records and run entries by the same distance. The two settings copies change
// header fields and leave cells alone.
void Song::init_slot(int slot) {
    if (is_slot(slot)) slots[slot].init();
}

bool Song::init_slots() {
    for (int s = 0; s <= SLOT_LISTING; ++s) init_slot(s);
    for (int s : {SLOT_SYSEX_LIST, SLOT_NOTES, SLOT_LISTING}) {
        slots[s].track_flags = 0;
        slots[s].cells = 0;
        slots[s].beats = 0;
    }
    // The clipboard skips init_slot, which would null its events pointer while the pool may still
    // hold a run for it.
    TrackHeader& clip = slots[SLOT_CLIPBOARD];
    clip.track_flags = 0;
    clip.beats = 0;
    clip.cells = 0;
    slots[SLOT_CLIPBOARD_HEADER].track_flags = 0;
    if (pool.has_run(SLOT_CLIPBOARD)) return true;
    return pool.run_alloc(SLOT_CLIPBOARD, 1);
}

bool Song::fit_run(int slot, int cells) {
    int need = blocks_for_cells(cells);
    if (!pool.has_run(slot)) return pool.run_alloc(slot, need);
    // An equal block count needs no resize, so no run moves and cell addresses stay valid.
    if (pool.run_blocks(slot) == need) return true;
    return pool.run_resize(slot, need);
}

bool Song::create_track(int beats, int slot) {
    if (!is_slot(slot) || beats < 0 || beats > MAX_BEATS) return false;
    int cells = beats + 2;
    if (!fit_run(slot, cells)) return false;
    TrackHeader& h = slots[slot];
    // Read after fit_run, because the pool may just have set or moved the run.
    EventCell* c = h.events;
    *c++ = make_start_mark();
    for (int b = 0; b < beats; ++b) *c++ = make_beat_mark(b);
    *c = make_end_mark();
    // Or-ing the bit in keeps the channel, mute and archive bits.
    h.track_flags |= TF_DATA;
    h.beats = static_cast<std::uint16_t>(beats);
    h.cells = static_cast<std::uint16_t>(cells);
    return true;
}

bool Song::insert_track_slot(int slot) {
    if (!is_track_slot(slot)) return false;
    if (slots[TRACK_COUNT - 1].holds_data()) return false;
    // A slot 39 without data may still own a run (an emptied track): free it
    // so its blocks are not orphaned when the entry is shifted out.
    pool.run_free(TRACK_COUNT - 1);
    // Runs downward so each record is copied before it is overwritten: for slot 37, 38 goes to 39,
    // then 37 to 38.
    for (int s = TRACK_COUNT - 1; s > slot; --s) slots[s] = slots[s - 1];
    pool.run_entries_insert(slot);
    // Until this reset the record still duplicates slot + 1, including its events pointer.
    slots[slot].init();
    return true;
}

void Song::delete_track_slot(int slot) {
    if (!is_track_slot(slot)) return;
    // Every run goes with its slot, data bit or not, so no block is orphaned.
    pool.run_free(slot);
    for (int s = slot; s < TRACK_COUNT - 1; ++s) slots[s] = slots[s + 1];
    pool.run_entries_delete(slot);
    // After the shift slot 39 still repeats slot 38's record, so it must drop that events pointer.
    slots[TRACK_COUNT - 1].init();
}

void Song::copy_track_settings(int destination, int source, bool with_channel) {
    if (!is_slot(destination) || !is_slot(source) || destination == source) return;
    TrackHeader& d = slots[destination];
    const TrackHeader& s = slots[source];
    PlaybackSettings p = playback_settings(s);
    // Keeps the destination's whole flag byte: channel, data, mute and archive bits.
    if (!with_channel) p.track_flags = d.track_flags;
    set_playback_settings(d, p);
    d.loops = s.loops;
    d.initial_bank = s.initial_bank;
    d.initial_patch = s.initial_patch;
    d.initial_volume = s.initial_volume;
    d.initial_balance = s.initial_balance;
    d.looping_beat = s.looping_beat;
}

bool Song::share_initial_settings(int slot, bool include_empty) {
    if (!is_track_slot(slot)) return false;
    TrackHeader& h = slots[slot];
    if (!h.has_fixed_channel()) return false;
    for (int s = 0; s < TRACK_COUNT; ++s) {
        if (s == slot) continue;
        const TrackHeader& o = slots[s];
        // Equal channel numbers on different ports do not match.
        if (o.port != h.port || !o.has_fixed_channel() || o.channel() != h.channel()) continue;
        if (!include_empty && !o.holds_data()) continue;
        h.initial_bank = o.initial_bank;
        h.initial_patch = o.initial_patch;
        h.initial_volume = o.initial_volume;
        h.initial_balance = o.initial_balance;
        return true;
    }
    return false;
}

}  // namespace seq::song
