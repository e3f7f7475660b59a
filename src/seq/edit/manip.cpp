// The shared rules of the manipulations: the selection check, the walks
// over the block, lifting and putting back notes.
#include "seq/edit/manip.h"

#include <algorithm>

#include "seq/edit/block.h"

namespace seq::edit {

using song::EventCell;
using song::Song;

std::optional<ManipBlock> manip_block(const Song& song) {
    const song::BlockSelection& s = song.state.selection;
    if (!block_valid(s)) return std::nullopt;
    const song::TrackHeader& h = song.slots[s.block_track];
    if (!h.events || h.cells < 2) return std::nullopt;
    return ManipBlock{s.block_track, s.begin_beat, s.end_beat};
}

namespace {

bool wanted(const EventCell& c, WalkFor what) {
    if (!c.is_event() || is_done(c)) return false;
    const std::uint8_t cls = c.status_class();
    if (what == WalkFor::notes) return cls == song::NOTE_ON;
    return cls != song::NOTE_ON && cls != song::NOTE_OFF;
}

}  // namespace

int begin_index(const Song& song, const ManipBlock& b) {
    EventCell* list = song.slots[b.slot].events;
    return static_cast<int>(Song::find_beat(b.begin, list) - list);
}

BlockCell next_in_block(const Song& song, const ManipBlock& b, int from, WalkFor what) {
    const song::TrackHeader& h = song.slots[b.slot];
    if (!h.events || from >= h.cells) return {};
    if (from < 1) from = 1;
    int beat = Song::beat_of(h.events + from);
    for (int i = from; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        if (c.is_end_mark()) return {};
        if (c.is_beat_mark()) {
            beat = c.beat_number();
            if (beat >= b.end) return {};
            continue;
        }
        if (beat >= b.begin && wanted(c, what))
            return BlockCell{i, beat};
    }
    return {};
}

BlockCell prev_in_block(const Song& song, const ManipBlock& b, int from, WalkFor what) {
    const song::TrackHeader& h = song.slots[b.slot];
    if (!h.events || h.cells < 2) return {};
    if (from > h.cells - 2) from = h.cells - 2;
    if (from < 1) return {};
    int beat = Song::beat_of(h.events + from);
    for (int i = from; i >= 1; --i) {
        const EventCell& c = h.events[i];
        if (c.is_beat_mark()) {
            if (c.beat_number() <= b.begin) return {};
            beat = c.beat_number() - 1;
            continue;
        }
        if (beat < b.end && beat >= b.begin && wanted(c, what)) return BlockCell{i, beat};
    }
    return {};
}

std::optional<LiftedNote> lift_note(Song& song, int slot, int index, int beat) {
    EventCell* list = song.slots[slot].events;
    EventCell* on = list + index;
    EventCell* off = Song::find_note_off(on);
    if (!off) {
        mark_done(*on);
        return std::nullopt;
    }
    LiftedNote n;
    n.on = *on;
    n.off = *off;
    n.on_index = index;
    n.off_index = static_cast<int>(off - list);
    n.position = position_of(beat, on->tick);
    n.length = static_cast<std::int32_t>(position_of(Song::beat_of(off), off->tick) - n.position + 1);
    on->tick = song::VOID_MARK;
    off->tick = song::VOID_MARK;
    return n;
}

EventCell* track_hint(Song& song, int slot, int from, int beat) {
    const song::TrackHeader& h = song.slots[slot];
    if (from > h.cells - 1) from = h.cells - 1;
    EventCell* c = h.events + (from < 0 ? 0 : from);
    while (!c->is_start_mark() && !(c->is_beat_mark() && c->beat_number() <= beat)) --c;
    return c;
}

namespace {

// Where a cell at `index` would go to stand at (beat, tick) of a beat the
// track has: the index of the cell it would stand before, the cell itself
// and void cells not counted. The beat's marker is searched from the cell.
int place_in_beat(const EventCell* list, int index, int beat, int tick, bool after_equal) {
    int m = index;
    if (beat > Song::beat_of(list + index)) {
        while (!(list[m].is_beat_mark() && list[m].beat_number() == beat)) ++m;
    } else {
        while (!(list[m].is_beat_mark() && list[m].beat_number() == beat)) --m;
    }
    int j = m + 1;
    while (j == index || list[j].is_void() ||
           (list[j].is_event() && (after_equal ? list[j].tick <= tick : list[j].tick < tick)))
        ++j;
    return j;
}

// Takes the cell at `index` out and puts `cell` before what stood at
// `before`; the cells between shift by one. Returns the new index.
int rotate_to(EventCell* list, int index, int before, const EventCell& cell) {
    if (before > index) {
        std::copy(list + index + 1, list + before, list + index);
        list[before - 1] = cell;
        return before - 1;
    }
    std::copy_backward(list + before, list + index, list + index + 1);
    list[before] = cell;
    return before;
}

// The index a cell at `k` has after a rotate_to(index -> new_index).
int shifted(int k, int index, int new_index) {
    if (new_index > index && k > index && k <= new_index) return k - 1;
    if (new_index < index && k >= new_index && k < index) return k + 1;
    return k;
}

// The class of a note cell, done mark or not; 0 for every other cell.
std::uint8_t note_kind(const EventCell& c) { return is_note_cell(c) ? plain_class(c) : 0; }

}  // namespace

int move_cell(Song& song, int slot, int index, std::int64_t position, bool after_equal) {
    if (position < 0 || position >= POSITION_LIMIT) return -1;
    song::TrackHeader& h = song.slots[slot];
    const int beat = static_cast<int>(position / song::TICKS_PER_BEAT);
    const int tick = static_cast<int>(position % song::TICKS_PER_BEAT);
    const EventCell cell = h.events[index];
    if (beat >= h.beats) {
        // New beats are needed: out and in again, or back where it was.
        song.remove_cell(h.events + index, slot);
        if (EventCell* at = song.insert_event(beat, tick, cell.status, cell.data1, cell.data2, slot,
                                              track_hint(song, slot, index, beat), after_equal))
            return song.cell_index(slot, at);
        song.open_cells(slot, song.slots[slot].events + index, 1);
        song.slots[slot].events[index] = cell;
        return -1;
    }
    EventCell moved = cell;
    moved.tick = static_cast<std::uint8_t>(tick);
    return rotate_to(h.events, index, place_in_beat(h.events, index, beat, tick, after_equal), moved);
}

namespace {

NotePlacement place_at(Song& song, int slot, const LiftedNote& note, std::int64_t position, std::int32_t length) {
    NoteSpec spec;
    spec.beat = static_cast<int>(position / song::TICKS_PER_BEAT);
    spec.tick = static_cast<int>(position % song::TICKS_PER_BEAT);
    spec.length = length;
    spec.channel = note.on.channel();
    spec.key = note.on.data1;
    spec.velocity = note.on.data2;
    spec.off_velocity = note.off.data2;
    return place_note(song, spec, slot, track_hint(song, slot, note.on_index, spec.beat));
}

// The two void cells of a lifted note go. Placements only insert, each
// shifting them up by at most one place; no other void cell exists meanwhile.
void remove_voids(Song& song, int slot, LiftedNote& note) {
    if (!note.voided) return;
    note.voided = false;
    song::TrackHeader& h = song.slots[slot];
    int first = note.on_index;
    while (first < h.cells && !h.events[first].is_void()) ++first;
    int second = first + 1;
    while (second < h.cells && !h.events[second].is_void()) ++second;
    if (second < h.cells) song.remove_cell(h.events + second, slot);
    if (first < h.cells) song.remove_cell(song.slots[slot].events + first, slot);
}

bool no_room(const NotePlacement& r) {
    return r.result == Placement::no_room_on || r.result == Placement::no_room_off;
}

}  // namespace

namespace {

// The place_note rules for a lifted note moving within the track's beats:
// the same checks, with the note's own cells (void) passed over, then its
// two cells rotated into their new places. No cell is added or removed.
NotePlacement move_within(Song& song, int slot, LiftedNote& note, std::int64_t start, std::int64_t end) {
    EventCell* list = song.slots[slot].events;
    const int key = note.on.data1;
    const int beat = static_cast<int>(start / song::TICKS_PER_BEAT);
    const int j = place_in_beat(list, note.on_index, beat, static_cast<int>(start % song::TICKS_PER_BEAT), true);
    for (int i = j - 1; !list[i].is_start_mark(); --i) {
        if (list[i].data1 != key || !note_kind(list[i])) continue;
        if (note_kind(list[i]) == song::NOTE_ON) return NotePlacement{Placement::key_sounding};
        break;
    }
    int b = beat;
    for (int i = j; !list[i].is_end_mark(); ++i) {
        if (list[i].is_beat_mark()) {
            b = list[i].beat_number();
            if (position_of(b, 0) > end) break;
            continue;
        }
        if (!list[i].is_event()) continue;
        if (position_of(b, list[i].tick) > end) break;
        if (list[i].data1 == key && note_kind(list[i]) == song::NOTE_ON) return NotePlacement{Placement::key_inside};
    }
    EventCell on = note.on, off = note.off;
    on.tick = static_cast<std::uint8_t>(start % song::TICKS_PER_BEAT);
    mark_done(on);
    off.tick = static_cast<std::uint8_t>(end % song::TICKS_PER_BEAT);
    const int on_at = rotate_to(list, note.on_index, j, on);
    const int off_index = shifted(note.off_index, note.on_index, on_at);
    const int off_before =
        place_in_beat(list, off_index, static_cast<int>(end / song::TICKS_PER_BEAT), off.tick, true);
    rotate_to(list, off_index, off_before, off);
    note.voided = false;
    return NotePlacement{Placement::placed};
}

}  // namespace

NotePlacement move_lifted(Song& song, int slot, LiftedNote& note, std::int64_t position, std::int32_t length) {
    if (position < 0 || position >= POSITION_LIMIT) return NotePlacement{Placement::no_room_on};
    const std::int64_t end = position + std::max<std::int32_t>(length, 1) - 1;
    if (note.voided && end < position_of(song.slots[slot].beats, 0)) return move_within(song, slot, note, position, end);
    // Past the track's end new beats are needed: place_note adds them.
    NotePlacement r = place_at(song, slot, note, position, length);
    if (!r.placed() && no_room(r) && note.voided) {
        remove_voids(song, slot, note);
        r = place_at(song, slot, note, position, length);
    }
    if (r.placed()) {
        mark_done(*r.note_on);
        remove_voids(song, slot, note);  // the cells may have moved down
        r.note_on = r.note_off = nullptr;
    }
    return r;
}

bool put_back(Song& song, int slot, LiftedNote& note) {
    if (note.voided) {
        EventCell* list = song.slots[slot].events;
        list[note.on_index] = note.on;
        list[note.off_index] = note.off;
        mark_done(list[note.on_index]);
        note.voided = false;
        return true;
    }
    const NotePlacement r = place_at(song, slot, note, note.position, note.length);
    if (r.placed()) mark_done(*r.note_on);
    return r.placed();
}

void lose(Song& song, int slot, LiftedNote& note) { remove_voids(song, slot, note); }

void finish_moves(Song& song, int slot) {
    song.restore_status_marks(slot);
    song.recompute_summaries(0, song::MAX_BEATS - 1, slot, song::SUMMARY_ALL);
}

}  // namespace seq::edit
