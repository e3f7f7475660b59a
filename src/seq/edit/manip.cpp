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
    EventCell* list = h.events;
    // The beat's marker, searched from the cell, then the place in the beat
    // as if the cell were not there.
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
    EventCell moved = cell;
    moved.tick = static_cast<std::uint8_t>(tick);
    if (j > index) {
        std::copy(list + index + 1, list + j, list + index);
        list[j - 1] = moved;
        return j - 1;
    }
    std::copy_backward(list + j, list + index, list + index + 1);
    list[j] = moved;
    return j;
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

NotePlacement move_lifted(Song& song, int slot, LiftedNote& note, std::int64_t position, std::int32_t length) {
    if (position < 0 || position >= POSITION_LIMIT) return NotePlacement{Placement::no_room_on};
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
