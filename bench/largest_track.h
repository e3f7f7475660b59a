#pragma once
// The largest track a slot can hold (16380 cells: 5459 beats of a note each
// and a controller), written straight into the slot's run.

#include "seq/song/song.h"

namespace kolm_bench {

inline bool fill_largest_track(seq::song::Song& s, int slot) {
    using namespace seq;
    if (!s.fit_run(slot, song::MAX_CELLS)) return false;
    song::TrackHeader& h = s.slots[slot];
    song::EventCell* c = h.events;
    *c++ = song::make_start_mark();
    for (int b = 0; b < 5459; ++b) {
        *c++ = song::make_beat_mark(b);
        *c++ = song::make_event(0, 0x90, 0x3C + b % 12, 0x64);
        *c++ = song::make_event(100, 0x80, 0x3C + b % 12, 0x40);
    }
    *c++ = song::make_event(150, 0xB0, 0x07, 0x64);
    *c++ = song::make_end_mark();
    h.cells = static_cast<std::uint16_t>(c - h.events);
    h.track_flags |= song::TF_DATA;
    s.renumber_beats(slot);
    return true;
}

}  // namespace kolm_bench
