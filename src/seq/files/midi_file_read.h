#pragma once
// Reader of Standard MIDI Files of format 0 and 1.

#include <cstdint>
#include <span>

#include "seq/files/load_result.h"
#include "seq/song/song.h"

namespace seq::files {

// Reads a MIDI file held in memory (it begins with "MThd"): every track
// chunk becomes one track at 192 ticks per beat, in the next free slots.
// Loading (append false) empties the song and its joker list first and
// takes the file's first tempo and time signature. A bad header fails before
// anything is changed; on a later failure the tracks read whole stay.
LoadResult read_midi_file(std::span<const std::uint8_t> data, song::Song& song, bool append);

}  // namespace seq::files
