// Song length and the start position through loops.
#include <algorithm>

#include "seq/song/song.h"

namespace seq::song {

// Measures tracks in beats with their loop repetitions, and finds the marker where a song beat
// falls by walking those repetitions. With 8 beats, looping beat 4 and 2 loops, a track lasts 8 +
// 4 * 2 = 16.
std::int32_t Song::track_play_length(const TrackHeader& h) {
    if (!h.holds_data() || h.is_archived()) return 0;
    const std::int32_t beats = h.beats;
    // A loop region starting at or after the end is empty: no repetition.
    if (!h.looping_on() || h.looping_beat >= beats) return beats;
    if (h.loop_count() == LOOPS_ENDLESS) return LAST_BEAT;
    return beats + (beats - std::int32_t(h.looping_beat)) * h.loop_count();
}

std::int32_t Song::song_length() {
    std::int32_t longest = 0;
    for (int s = 0; s < TRACK_COUNT; ++s) longest = std::max(longest, track_play_length(slots[s]));
    state.song_length = longest;
    return longest;
}

EventCell* Song::position_for_start(int beat, TrackHeader& entry) {
    EventCell* c = entry.events;
    if (!c) return nullptr;
    if (!entry.loop_start || !entry.loop_start->is_beat_mark()) entry.loops = 0;
    // Starts at -1 so the first marker counts as beat 0.
    int count = -1;
    for (;; ++c) {
        if (c->is_end_mark()) {
            if (entry.loops == 0) return c;
            if (entry.loops != LOOPS_ENDLESS) --entry.loops;
            // The jump lands on a marker that is counted below in this same step. With 4 beats,
            // loop start 2 and 1 loop, beat 4 returns marker 2.
            c = entry.loop_start;
        } else if (!c->is_beat_mark()) {
            continue;
        }
        if (++count >= beat) return c;
    }
}

}  // namespace seq::song
