// Edits of one cell list: inserting and removing cells, renumbering beats.
// Every change keeps the run at exactly the blocks its cells need.
#include <cstring>

#include "seq/song/song.h"

namespace seq::song {

namespace {

void move_cells(EventCell* to, const EventCell* from, int count) {
    if (count > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from),
                                std::size_t(count) * sizeof(EventCell));
}

}  // namespace

void Song::renumber_beats(int slot) {
    TrackHeader& h = slots[slot];
    if (!h.events || h.cells == 0) {
        h.beats = 0;
        return;
    }
    renumber_beats_from(0, slot, h.events);
}

// Numbers the beat marks from cell up to END as first, first + 1 and so on, then stores the next
// number as the beat count. So first must equal the number of marks before cell: with first 3 and
// two marks left, beats becomes 5.
int Song::renumber_beats_from(int first, int slot, EventCell* cell) {
    TrackHeader& h = slots[slot];
    if (!h.events || h.cells == 0 || !cell) return h.beats;
    int next = first;
    EventCell* end = h.events + h.cells;
    for (EventCell* c = cell; c < end && !c->is_end_mark(); ++c) {
        if (!c->is_beat_mark()) continue;
        if (next >= MAX_BEATS) {
            // The track cannot hold a beat 10000: it ends here.
            *c = make_end_mark();
            h.cells = static_cast<std::uint16_t>(c - h.events + 1);
            pool.run_resize(slot, blocks_for_cells(h.cells));
            break;
        }
        c->set_beat_number(next++);
    }
    h.beats = static_cast<std::uint16_t>(next);
    return next;
}

// Grows the run, then either appends the beats up to the wanted one or shifts the tail of an
// existing list. Null means that the position, the cell limit or the pool refused it.
EventCell* Song::insert_event(int beat, int tick, int status, int data1, int data2, int slot,
                              EventCell* hint, bool after_equal) {
    if (!is_slot(slot) || beat < 0 || beat >= MAX_BEATS || tick < 0 || tick >= TICKS_PER_BEAT)
        return nullptr;
    TrackHeader& h = slots[slot];
    const bool fresh = !h.events || h.cells < 2;
    const int beats = fresh ? 0 : h.beats;
    const int cells = fresh ? 2 : h.cells;
    const int extra = beat >= beats ? beat - beats + 1 : 0;
    // An empty slot counts as START and END: an event in beat 2 then needs 2 + 3 + 1 = 6 cells.
    const int new_cells = cells + extra + 1;
    // The rest of the model relies on the limit: refuse before touching anything.
    if (new_cells > MAX_CELLS) return nullptr;
    const int hint_index = hint && h.events ? static_cast<int>(hint - h.events) : -1;
    if (!fit_run(slot, new_cells)) return nullptr;

    EventCell* list = h.events;
    if (fresh) {
        list[0] = make_start_mark();
        list[1] = make_end_mark();
        h.track_flags |= TF_DATA;
    }
    const EventCell cell = make_event(tick, status, data1, data2);
    EventCell* at;
    if (extra > 0) {
        // The new marks overwrite the old END, which is therefore saved and put back behind the
        // event.
        EventCell* end = list + cells - 1;
        const EventCell end_mark = *end;
        for (int b = beats; b <= beat; ++b) *end++ = make_beat_mark(b);
        at = end;
        *at = cell;
        at[1] = end_mark;
        h.beats = static_cast<std::uint16_t>(beat + 1);
    } else {
        EventCell* start = list;
        // The hint just shortens the search: it is walked back to its own beat mark and dropped
        // when that beat lies past the wanted one.
        if (!fresh && hint_index > 0 && hint_index < cells) {
            EventCell* near = list + hint_index;
            while (!near->is_beat_mark() && !near->is_start_mark()) --near;
            if (near->is_beat_mark() && near->beat_number() <= beat) start = near;
        }
        EventCell* mark = find_beat(beat, start);
        at = mark + 1;
        // A beat mark or END stops the scan. Among ticks 10, 20, 20, 30 a new 20 lands before the
        // 30 with after_equal, otherwise before the first 20.
        while (at->is_void() || (at->is_event() && (after_equal ? at->tick <= tick : at->tick < tick)))
            ++at;
        move_cells(at + 1, at, static_cast<int>(list + cells - at));
        *at = cell;
    }
    h.cells = static_cast<std::uint16_t>(new_cells);
    return at;
}

// Refuses START, END and beat marks, so the beat count stays right. Afterwards the same address
// holds the following cell.
bool Song::remove_cell(EventCell* cell, int slot) {
    if (!is_slot(slot)) return false;
    TrackHeader& h = slots[slot];
    if (!h.events || !cell || cell <= h.events || cell >= h.events + h.cells - 1) return false;
    if (!cell->is_event() && !cell->is_void()) return false;
    move_cells(cell, cell + 1, static_cast<int>(h.events + h.cells - cell - 1));
    h.cells = static_cast<std::uint16_t>(h.cells - 1);
    return fit_run(slot, h.cells);
}

// Closes the gaps in one pass and keeps the order of the other cells. The beat count is untouched,
// so a caller that voided beat marks must renumber.
int Song::remove_void(int slot) {
    if (!is_slot(slot)) return 0;
    TrackHeader& h = slots[slot];
    if (!h.events) return 0;
    EventCell* out = h.events;
    for (EventCell* c = h.events; c < h.events + h.cells; ++c)
        if (!c->is_void()) *out++ = *c;
    int removed = static_cast<int>(h.events + h.cells - out);
    if (removed > 0) {
        h.cells = static_cast<std::uint16_t>(h.cells - removed);
        fit_run(slot, h.cells);
    }
    return removed;
}

// Opens a gap before at, which may be END but not START. Its VOID cells must be filled or removed
// before the edit ends, or check_track complains.
bool Song::open_cells(int slot, EventCell* at, int count) {
    if (!is_slot(slot) || count < 0) return false;
    TrackHeader& h = slots[slot];
    if (!h.events || !at || at <= h.events || at > h.events + h.cells - 1) return false;
    if (count == 0) return true;
    if (h.cells + count > MAX_CELLS) return false;
    const int index = static_cast<int>(at - h.events);
    if (!fit_run(slot, h.cells + count)) return false;
    EventCell* p = h.events + index;  // the slot's own first block never moves
    move_cells(p + count, p, h.cells - index);
    for (int i = 0; i < count; ++i) p[i] = EventCell{VOID_MARK, 0, 0, 0};
    h.cells = static_cast<std::uint16_t>(h.cells + count);
    return true;
}

// The range must stop short of END: of 8 cells, 5 from index 2 may go, 6 may not. If beat marks
// are among them, the beats need renumbering.
bool Song::close_cells(int slot, EventCell* at, int count) {
    if (!is_slot(slot) || count < 0) return false;
    TrackHeader& h = slots[slot];
    if (!h.events || !at || at <= h.events || at + count > h.events + h.cells - 1) return false;
    if (count == 0) return true;
    move_cells(at, at + count, static_cast<int>(h.events + h.cells - (at + count)));
    h.cells = static_cast<std::uint16_t>(h.cells - count);
    return fit_run(slot, h.cells);
}

void Song::restore_status_marks(int slot) {
    TrackHeader& h = slots[slot];
    if (!h.events) return;
    // Beat marks are skipped because their status byte is the low part of the beat number: beat 5
    // would turn into 133.
    for (EventCell* c = h.events; c < h.events + h.cells; ++c)
        if (c->is_event()) c->status |= 0x80;
}

}  // namespace seq::song
