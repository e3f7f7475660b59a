#pragma once
// The state of a play or record pass that the main loop keeps between passes.
//
// The record window is the stretch of beats whose take is kept: from
// `record_start` up to `record_end` (9999: no end). The recording buffer is
// taken from the top of the pool for each pass and given back after it.

#include <cstdint>

namespace seq::frame {

inline constexpr std::int16_t RECORD_NO_END = 9999;

struct PassState {
    int record_track = 0;
    std::int16_t record_start = 0;
    std::int16_t record_end = RECORD_NO_END;

    // The recording buffer of the pass (lent to the engine's Recorder).
    int buffer_blocks = 0;
    int capacity = 0;      // cells
    bool has_buffer = false;
    bool recording = false;  // this pass records (from its start, or dropped in)
    bool buffer_full_shown = false;

    // The record track's PlayList entry (-1: the track is empty). The engine
    // owns the entries during the pass; the frame changes one only before the
    // clock starts the engine.
    int record_entry = -1;

    std::int32_t start_beat = 0;  // the beat the engine starts at (count-down included)

    // The keep question is open for a closed take of `take_cells` cells.
    bool take_awaiting = false;
    int take_cells = 0;
};

}  // namespace seq::frame
