// The Note and Event views on the densest stretch of the largest track
// (16380 cells): a page redraw, a cursor move, and what a playing Note view
// sends to the terminal per frame (xterm, through the real presenter). The
// screen checksum guards each result.
#include <benchmark/benchmark.h>

#include "file_terminal.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"
#include "ui_rig.h"

namespace {

using namespace seq;

constexpr int DENSE_FIRST = 4000;  // beats 4000..4003 hold the chords

// The UI as the program wires it (ui_rig.h).
struct Bench : UiRig {
    // Track 0: a short note on every beat, a bender sweep and controllers
    // every 12 ticks, and in beats 4000..4003 a four-note chord every 12
    // ticks, volume changes up to 16380 cells in all.
    explicit Bench(int view) {
        song.pool.pool_create(song::DEFAULT_FREE_BYTES);
        song.init_slots();
        song.create_track(4100, 0);
        song::EventCell* hint = nullptr;
        for (int b = 0; b < 4100 && song.slots[0].cells < song::MAX_CELLS - 400; ++b) {
            hint = song.insert_event(b, 0, 0x90, 48 + b % 24, 100, 0, hint, true);
            hint = song.insert_event(b, 90, 0x80, 48 + b % 24, 0, 0, hint, true);
        }
        for (int b = DENSE_FIRST; b < DENSE_FIRST + 4; ++b)
            for (int t = 0; t < 192; t += 12) {
                for (int k = 0; k < 4 && song.slots[0].cells < song::MAX_CELLS - 2; ++k) {
                    song.insert_event(b, t, 0x90, 60 + 4 * k, 90, 0, nullptr, true);
                    song.insert_event(b, t + 10, 0x80, 60 + 4 * k, 0, 0, nullptr, true);
                }
                if (song.slots[0].cells < song::MAX_CELLS)
                    song.insert_event(b, t, 0xE0, 0, (t * 2) & 0x7F, 0, nullptr, true);
            }
        // Volume changes in the beats before fill the track to its limit.
        for (int b = 0; song.slots[0].cells < song::MAX_CELLS; b = (b + 1) % DENSE_FIRST)
            song.insert_event(b, 48, 0xB0, 7, b & 0x7F, 0, nullptr, true);
        song.recompute_summaries(0, song::MAX_BEATS - 1, 0, song::SUMMARY_ALL);
        ui::apply_grid(ctx);
        ui::draw_frame(ctx);
        state.current_view = view;
        state.event_kind = song::EVENT_BENDER;
        song.state.set_transport(DENSE_FIRST, 0);
        display.display_pass();
    }
};

void page_redraw(benchmark::State& st, int view) {
    Bench b(view);
    for (auto _ : st) {
        b.state.redraw = ui::REDRAW_PARTS;
        b.display.display_pass();
    }
    st.counters["cells"] = b.song.slots[0].cells;
    st.counters["checksum"] = static_cast<double>(b.checksum() & 0xFFFFFF);
}
void note_view_page(benchmark::State& st) { page_redraw(st, ui::VIEW_NOTE); }
void event_view_page(benchmark::State& st) { page_redraw(st, ui::VIEW_EVENT); }
BENCHMARK(note_view_page);
BENCHMARK(event_view_page);

void cursor_move(benchmark::State& st, int view) {
    Bench b(view);
    int tick = 0;
    for (auto _ : st) {
        tick = (tick + 12) % (4 * 192);
        b.song.state.set_transport(DENSE_FIRST + tick / 192, tick % 192);
        b.display.display_pass();
    }
    st.counters["checksum"] = static_cast<double>(b.checksum() & 0xFFFFFF);
}
void note_view_cursor(benchmark::State& st) { cursor_move(st, ui::VIEW_NOTE); }
void event_view_cursor(benchmark::State& st) { cursor_move(st, ui::VIEW_EVENT); }
BENCHMARK(note_view_cursor);
BENCHMARK(event_view_cursor);

// A pass at tempo 120 shown at 60 frames a second: 6.4 ticks a frame, a page
// turn every 120 frames, the time field ticking.
void playing_frame(benchmark::State& st, int view) {
    FileTerminal term;
    auto& p = term.presenter;
    if (!p) {
        st.SkipWithError("no terminal description");
        return;
    }
    Bench b(view);
    b.song.state.pass_mode = song::PASS_PLAY;
    b.state.redraw = ui::REDRAW_ALL;
    b.display.display_pass();
    p->present(b.screen, true);
    std::size_t frames = 0;
    const std::size_t bytes0 = term.bytes_sent();
    for (auto _ : st) {
        const long ticks = static_cast<long>(frames * 32 / 5) % (16 * 192);
        b.song.state.set_transport(DENSE_FIRST - 8 + static_cast<int>(ticks / 192), static_cast<int>(ticks % 192));
        b.display.display_pass();
        p->present(b.screen, true);
        ++frames;
    }
    st.counters["bytes_per_frame"] = static_cast<double>(term.bytes_sent() - bytes0) / static_cast<double>(frames);
}
void note_view_playing(benchmark::State& st) { playing_frame(st, ui::VIEW_NOTE); }
void event_view_playing(benchmark::State& st) { playing_frame(st, ui::VIEW_EVENT); }
BENCHMARK(note_view_playing);
BENCHMARK(event_view_playing);

}  // namespace

BENCHMARK_MAIN();
