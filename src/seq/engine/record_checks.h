#pragma once
// Whether a pass may record into a track, and how much its take may hold.
//
// The same rules decide at the start of a recording pass and at a drop-in
// (Ctrl+R during a play pass): a drop-in records into the track that is
// current at that moment, so its checks and its capacity are those of that
// track, not of the track the pass began on.

#include <cstdint>

#include "seq/song/track_header.h"

namespace seq::engine {

// Error messages of the checks (numbers of the error table).
inline constexpr int ERROR_NO_BUFFER = 7;          // "No memory left to create buffer"
inline constexpr int ERROR_NO_RECORDING = 34;      // "No memory left for recording"
inline constexpr int ERROR_NOT_IN_PUNCH = 35;      // "Not in punch loop: just playing"
inline constexpr int ERROR_ARCHIVED = 36;          // "Track archived: just playing"
inline constexpr int ERROR_EMPTY_APPEND = 37;      // "Track empty: recording without appending"

// A recording into a track holding data keeps the track below these.
inline constexpr int TRACK_RECORD_LIMIT = 16381;
inline constexpr int TRACK_RECORD_ROOM = 16370;

// Cells a take in `buffer_blocks` blocks may hold when it records into
// `track`: blocks x 128 - 20, less when the track is nearly full; 0 when the
// track has no room left (or there is no buffer).
int take_capacity(const song::TrackHeader& track, int buffer_blocks);

struct RecordChoice {
    int mode = 1;      // pass_mode: PASS_PLAY (refused), PASS_RECORD or PASS_RECORD_APPEND
    int capacity = 0;  // cells of the take
    int error = 0;     // the message to show, 0 none
    bool records() const { return mode >= 2; }
};

struct RecordAsk {
    int buffer_blocks = 0;  // the pass's buffer (0: none)
    bool append = false;    // the append switch
    bool punch_on = false;
    int punch_out = 0;
    std::int32_t beat = 0;  // where recording would begin
    bool drop_in = false;   // Ctrl+R during a play pass
};

// The checks in order: a buffer and room in the track, the punch window, an
// archived track, appending to an empty track (which records overwriting).
RecordChoice check_recording(const song::TrackHeader& track, const RecordAsk& ask);

}  // namespace seq::engine
