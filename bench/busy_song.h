#pragma once
// The benchmarks' busy song: 40 tracks, each playing a note every 12 ticks (16
// a beat, note-on and note-off) plus a controller sweep, over 64 beats looped
// endlessly. Channels 1..16, so everything goes to MIDI.

#include <memory>

#include "seq/song/song.h"

namespace kolm_bench {

inline std::unique_ptr<seq::song::Song> busy_song() {
    using namespace seq;
    auto s = std::make_unique<song::Song>();
    s->pool.pool_create(song::DEFAULT_FREE_BYTES);
    s->init_slots();
    for (int t = 0; t < 40; ++t) {
        s->create_track(64, t);
        song::set_shown_channel(s->slots[t], t % 16 + 1);
        for (int b = 0; b < 64; ++b)
            for (int k = 0; k < 16; ++k) {
                int tick = k * 12;
                s->insert_event(b, tick, 0x90, 40 + k + t % 8, 90, t, nullptr, true);
                s->insert_event(b, tick + 6, 0x80, 40 + k + t % 8, 0, t, nullptr, true);
                if (k % 4 == 0) s->insert_event(b, tick + 3, 0xB0, 1, (b * 4 + k) & 127, t, nullptr, true);
            }
        s->slots[t].looping_beat = 0;
        s->slots[t].loops = song::LOOPS_ENDLESS;
    }
    return s;
}

}  // namespace kolm_bench
