// Invariant checker for cell lists.
#include "seq/song/check.h"

#include <cstdio>
#include <string>

#include "seq/song/song.h"

namespace seq::song {

namespace {

std::string at(int i) { return " at cell " + std::to_string(i); }

}  // namespace

// Returns the first fault found. The order matters: ownership, address and run size are settled
// before a cell is read, so a wrong count cannot lead the scan outside the run.
std::string check_track(const Song& song, int slot, bool inside_edit) {
    if (!is_slot(slot)) return "no such slot " + std::to_string(slot);
    const TrackHeader& h = song.slots[slot];
    const std::string name = "slot " + std::to_string(slot) + ": ";
    if (slot == SLOT_CLIPBOARD_HEADER)  // a header copy: counts without cells of its own
        return song.pool.has_run(slot) || h.events ? name + "the header copy owns cells" : "";
    if (!h.events) {
        if (song.pool.has_run(slot)) return name + "owns a run but has no cell address";
        if (h.cells != 0 || h.beats != 0)
            return name + "no cells but cells=" + std::to_string(h.cells) + " beats=" + std::to_string(h.beats);
        return "";
    }
    if (!song.pool.has_run(slot)) return name + "has a cell address but owns no run";
    const RunEntry& run = song.pool.run(slot);
    if (h.events != song.pool.block_address(run.first)) return name + "cell address is not its run's first block";
    const int capacity = run.count * BLOCK_CELLS;
    if (slot >= SLOT_SYSEX_LIST && slot <= SLOT_LISTING) {
        // Here cells is measured in bytes, four to a cell: one block of 128 cells holds 512.
        if (h.cells > capacity * 4) return name + "text longer than its run";
        return "";
    }
    if (h.cells == 0 && slot == SLOT_CLIPBOARD) return "";  // the empty clipboard keeps its block
    if (h.cells > MAX_CELLS) return name + "cells=" + std::to_string(h.cells) + " exceeds 16380";
    if (h.cells > capacity) return name + "cells=" + std::to_string(h.cells) + " exceed the run";
    // A run longer than needed is a fault too, since edits resize the run to fit its cells.
    if (run.count != blocks_for_cells(h.cells))
        return name + "run of " + std::to_string(run.count) + " blocks for " + std::to_string(h.cells) + " cells";
    // Both ends are read next, so a count below 2 must stop here.
    if (h.cells < 2) return name + "cells=" + std::to_string(h.cells) + " (START and END need 2)";
    const EventCell* c = h.events;
    if (!c[0].is_start_mark()) return name + "first cell is not START";
    if (!c[h.cells - 1].is_end_mark()) return name + "last cell is not END";
    int beats = 0;
    // Lower than any tick, so the first event of a beat may stand at tick 0; each beat mark sets
    // it back.
    int last_tick = -1;
    // Both ends are left out, being checked above; a START or END met inside is therefore
    // misplaced.
    for (int i = 1; i < h.cells - 1; ++i) {
        const EventCell& e = c[i];
        if (e.is_beat_mark()) {
            // The count of marks met so far is also the number the next one must carry.
            if (e.beat_number() != beats)
                return name + "beat marker " + std::to_string(beats) + at(i) + " numbered " +
                       std::to_string(e.beat_number());
            ++beats;
            last_tick = -1;
        } else if (e.is_void()) {
            if (!inside_edit) return name + "VOID_MARK" + at(i);
        } else if (e.is_event()) {
            if (beats == 0) return name + "event before beat 0" + at(i);
            // Equal ticks pass, as in a chord: 12, 12, 30 is in order, 30, 12 is not.
            if (e.tick < last_tick)
                return name + "tick " + std::to_string(e.tick) + " after tick " + std::to_string(last_tick) + at(i);
            last_tick = e.tick;
            if (!(e.status & 0x80) && !inside_edit) return name + "status without top bit" + at(i);
        } else {
            // Kinds above 195 end up here as well.
            return name + "START or END inside the list" + at(i);
        }
    }
    if (beats != h.beats)
        return name + "beats=" + std::to_string(h.beats) + " but " + std::to_string(beats) + " markers";
    return "";
}

// Shows the cells as they stand without checking them; an unknown slot gives an empty text, a slot
// without a list "(none)". Ticks and beat numbers print in decimal, the other bytes in hex.
std::string dump_track(const Song& song, int slot) {
    if (!is_slot(slot)) return "";
    const TrackHeader& h = song.slots[slot];
    if (!h.events) return "(none)";
    std::string out;
    // The longest text, such as "255:FF,FF,FF", takes 13 bytes with its terminator.
    char buf[32];
    for (int i = 0; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        if (i) out += ' ';
        if (c.is_start_mark()) {
            out += "START";
        } else if (c.is_end_mark()) {
            out += "END";
        } else if (c.is_void()) {
            out += "VOID";
        } else if (c.is_beat_mark()) {
            if (c.beat_summary())
                std::snprintf(buf, sizeof buf, "B%u{%02X}", c.beat_number(), c.beat_summary());
            else
                std::snprintf(buf, sizeof buf, "B%u", c.beat_number());
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "%u:%02X,%02X,%02X", c.tick, c.status, c.data1, c.data2);
            out += buf;
        }
    }
    return out;
}

}  // namespace seq::song
