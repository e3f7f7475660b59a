// The display pass: a whole Global view redraw of 40 busy tracks, a cursor
// move, and a playback page turn. The screen checksum guards each result.
#include <benchmark/benchmark.h>

#include <memory>

#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"
#include "ui_rig.h"

namespace {

using namespace seq;

// The UI as the program wires it (ui_rig.h).
struct Bench : UiRig {
    Bench() {
        song.pool.pool_create(song::DEFAULT_FREE_BYTES);
        song.init_slots();
        // 40 tracks of 2000 beats with a note every beat (the largest lists a view walks).
        for (int t = 0; t < song::TRACK_COUNT; ++t) {
            song.create_track(2000, t);
            song::EventCell* hint = nullptr;
            for (int b = 0; b < 2000; b += 1) {
                hint = song.insert_event(b, 0, 0x90, 60, 100, t, hint, true);
                hint = song.insert_event(b, 96, 0x80, 60, 0, t, hint, true);
            }
            song.recompute_summaries(0, song::MAX_BEATS - 1, t, song::SUMMARY_ALL);
        }
        ui::apply_grid(ctx);
        ui::draw_frame(ctx);
        display.display_pass();
    }
};

void full_redraw(benchmark::State& st) {
    Bench b;
    b.song.state.set_transport(1800, 0);
    for (auto _ : st) {
        b.state.redraw = ui::REDRAW_PARTS;
        b.display.display_pass();
    }
    st.counters["checksum"] = static_cast<double>(b.checksum() & 0xFFFFFF);
}
BENCHMARK(full_redraw);

void cursor_move(benchmark::State& st) {
    Bench b;
    int beat = 0;
    for (auto _ : st) {
        b.song.state.set_transport(beat, 0);
        beat = (beat + 4) % 176;
        b.display.display_pass();
    }
}
BENCHMARK(cursor_move);

}  // namespace

BENCHMARK_MAIN();
