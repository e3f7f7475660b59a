/*
 * Sizes the take first, then lets the first matching case set the outcome: refusals keep
 * PASS_PLAY, while appending to an empty track sets an error yet still records, so records()
 * decides, not error.
 */
#include "seq/engine/record_checks.h"

#include "seq/engine/take_buffer.h"
#include "seq/song/pool.h"
#include "seq/song/song_state.h"

namespace seq::engine {

int take_capacity(const song::TrackHeader& track, int buffer_blocks) {
    if (buffer_blocks <= 0) return 0;
    int capacity = buffer_blocks * song::BLOCK_CELLS - TAKE_RESERVE;
    // With 128-cell blocks, four blocks give 492 cells; a track of 16000 would then reach 16492,
    // so the take is cut to 370.
    if (track.holds_data() && track.cells + capacity >= TRACK_RECORD_LIMIT)
        capacity = TRACK_RECORD_ROOM - track.cells;
    return capacity > 0 ? capacity : 0;
}

RecordChoice check_recording(const song::TrackHeader& track, const RecordAsk& ask) {
    RecordChoice c;
    c.mode = song::PASS_PLAY;
    c.capacity = take_capacity(track, ask.buffer_blocks);
    const int no_memory = ask.drop_in ? ERROR_NO_RECORDING : ERROR_NO_BUFFER;
    if (c.capacity == 0) {
        c.error = no_memory;
    } else if (ask.punch_on && ask.beat >= ask.punch_out) {
        c.error = ERROR_NOT_IN_PUNCH;
    } else if (track.is_archived()) {
        c.error = ERROR_ARCHIVED;
    } else if (ask.append && !track.holds_data()) {
        c.error = ERROR_EMPTY_APPEND;
        c.mode = song::PASS_RECORD;
    } else {
        c.mode = ask.append ? song::PASS_RECORD_APPEND : song::PASS_RECORD;
    }
    return c;
}

}  // namespace seq::engine
