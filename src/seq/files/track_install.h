#pragma once
// The last step both readers share: a decoded cell list becomes a slot's run.
//
// The readers decode a track into a plain vector first, bounded by the room
// the pool has (the loading area: the free blocks at the bottom, at most one
// run's worth), and only a track that is whole is given blocks. A track that
// fails half-way therefore leaves its slot as it was and no block behind.

#include <span>
#include <vector>

#include "seq/song/song.h"

namespace seq::files {

// Empties the song for a load: every run but the clipboard's is given up,
// records 0..42 are made fresh and the text slots hold no text.
void empty_song(song::Song& song);

// The lowest slot from `from` up to 39 that holds no data, or -1.
int next_free_track_slot(const song::Song& song, int from);

// Cells a track being read may hold: the loading area (the free blocks, at
// most 128) less the two cells the reader keeps in reserve, and never more
// than a track may hold. 0 when no block is free.
int loading_area_limit(const song::Song& song);

// Cuts the list at the 10000th beat marker, which becomes the END_MARK.
void cut_at_beat_limit(std::vector<song::EventCell>& cells);

// Sorts the events of each beat by tick, keeping the order of equal ticks,
// where a damaged file stored them out of order.
void sort_beats(std::span<song::EventCell> cells);

// After a reader filled the loading area (taken with bottom_take at the
// bottom of the pool and given back) with a whole list of count cells whose
// beat markers are numbered 0..beats-1: gives those same blocks to slot,
// which owns no run, so no cell moves; sets the data bit, `cells`, `beats`.
bool adopt_loading_area(song::Song& song, int slot, int count, int beats);

// Gives slot (which owns no run) exactly the blocks the cells need, copies
// them, sets the data bit and `cells`, and renumbers the beats from 0.
// cells runs from START_MARK to END_MARK. False when the pool has no room.
bool install_track(song::Song& song, int slot, std::span<const song::EventCell> cells);

}  // namespace seq::files
