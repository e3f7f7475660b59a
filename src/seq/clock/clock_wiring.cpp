/*
 * Builds a callable that loads the song position at each call and returns it as a MIDI stamp.
 */
#include "seq/clock/clock_wiring.h"

#include "seq/song/song_state.h"

namespace seq::clock {

shared::midi::StampSource song_stamp_source(const song::SongState& state) {
    // Captured by reference, so the state must outlive the returned source.
    return [&state] {
        const song::SongPosition p = state.position.load();
        return shared::midi::Stamp{p.beat, static_cast<std::uint8_t>(p.tick)};
    };
}

}  // namespace seq::clock
