#pragma once
// Writer of Standard MIDI Files of format 0 and 1.

#include <cstdint>
#include <vector>

#include "seq/song/song.h"

namespace seq::files {

// The file image of the song as a MIDI file of format 0 (every track merged
// into one chunk in time order) or format 1 (one chunk per track that holds
// data, in slot order). Division 192: one file tick per song tick. The first
// chunk begins with the song's tempo and time signature.
std::vector<std::uint8_t> write_midi_file(const song::Song& song, int format);

}  // namespace seq::files
