#pragma once
// Steps both readers share: emptying the song, finding free slots, and
// turning a track that was read whole into a slot's run.
//
// A track is read into a loading area (the free blocks at the bottom of the
// pool, at most one run's worth, or a plain buffer) and only a track that is
// whole is given blocks. A track that fails half-way therefore leaves its
// slot fresh and no block behind.

#include <span>
#include <vector>

#include "seq/song/song.h"

namespace seq::files {

// Empties the song for a load: every run but the clipboard's is given up,
// records 0..42 are made fresh and the text slots hold no text.
void empty_song(song::Song& song);

// The lowest slot from `from` up to 39 that holds no data, or -1.
int next_free_track_slot(const song::Song& song, int from);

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
