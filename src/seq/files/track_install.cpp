/*
 * Blocks are claimed before the slot's header is filled, so a track refused for its size or for
 * lack of room changes no header field here. A reader empties the song or finds a free slot, puts
 * the cells it read in order, then has them adopted where they lie or copied in.
 */
#include "seq/files/track_install.h"

#include <algorithm>
#include <cstring>

namespace seq::files {

using namespace seq::song;

void empty_song(Song& song) {
    song.pool.pool_clear_song();
    for (int s = 0; s <= SLOT_LISTING; ++s) song.init_slot(s);
    for (int s : {SLOT_SYSEX_LIST, SLOT_NOTES, SLOT_LISTING}) song.slots[s].track_flags = 0;
}

int next_free_track_slot(const Song& song, int from) {
    // Both tests are needed: a slot without data may still own a run, and installing requires one
    // that owns none.
    for (int s = std::max(from, 0); s < TRACK_COUNT; ++s)
        if (!song.slots[s].holds_data() && !song.pool.has_run(s)) return s;
    return -1;
}

void sort_beats(std::span<EventCell> cells) {
    auto by_tick = [](const EventCell& a, const EventCell& b) { return a.tick < b.tick; };
    auto begin = cells.begin();
    while (begin != cells.end()) {
        begin = std::find_if(begin, cells.end(), [](const EventCell& c) { return c.is_event(); });
        auto end = std::find_if(begin, cells.end(), [](const EventCell& c) { return !c.is_event(); });
        // Markers bound each range and never move: ticks 5, 3, 4 between two markers become 3, 4,
        // 5.
        if (!std::is_sorted(begin, end, by_tick)) std::stable_sort(begin, end, by_tick);
        begin = end;
    }
}

bool adopt_loading_area(Song& song, int slot, int count, int beats) {
    // Fewer than two cells could not hold both START_MARK and END_MARK.
    if (count < 2 || count > MAX_CELLS) return false;
    if (!song.pool.run_alloc(slot, blocks_for_cells(count))) return false;
    TrackHeader& h = song.slots[slot];
    h.cells = static_cast<std::uint16_t>(count);
    h.beats = static_cast<std::uint16_t>(beats);
    h.track_flags |= TF_DATA;
    return true;
}

bool install_track(Song& song, int slot, std::span<const EventCell> cells) {
    int n = static_cast<int>(cells.size());
    if (n < 2 || n > MAX_CELLS) return false;
    if (!song.pool.run_alloc(slot, blocks_for_cells(n))) return false;
    TrackHeader& h = song.slots[slot];
    std::memcpy(h.events, cells.data(), cells.size() * sizeof(EventCell));
    h.cells = static_cast<std::uint16_t>(n);
    h.track_flags |= TF_DATA;
    song.renumber_beats(slot);
    return true;
}

}  // namespace seq::files
