// PlayList: the copies of the track headers that a play/record pass works on.
//
// Entries are in slot order, followed by one record whose first byte
// (`play_index`) is 0xFF. In an entry:
//   play_index       source slot (TRACK_FINISHED once the track has played out)
//   events           the engine's current cell
//   beats            the beat the engine has reached in the track
//   loops            repetitions left (0 = none, 100 = endless)
//   loop_start       the looping beat's BEAT_MARK
//   silence_request  raised when the track must fall silent
#pragma once

#include <array>
#include <cstdint>

#include "seq/song/track_header.h"

namespace seq::song {

class Song;

struct PlayList {
    std::array<TrackHeader, TRACK_COUNT + 1> entries{};
    int count = 0;  // the engine's number of active tracks

    TrackHeader& operator[](int i) { return entries[i]; }
    const TrackHeader& operator[](int i) const { return entries[i]; }
    TrackHeader* begin() { return entries.data(); }
    TrackHeader* end() { return entries.data() + count; }
    const TrackHeader* begin() const { return entries.data(); }
    const TrackHeader* end() const { return entries.data() + count; }
};

// Builds song.playlist for a pass starting at start_beat (negative = 0).
// solo_slot (-1 none): every entry but the solo's gets the muted bit, the
// solo's is cleared. Sets every slot's play_index. Returns the entry count.
int build_playlist(Song& song, std::int32_t start_beat, int solo_slot = -1);

}  // namespace seq::song
