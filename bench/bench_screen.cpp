// The screen's costs: a full redraw of the surface, and what the terminal
// presenter sends for a whole new frame and for a typical playback frame
// (time display ticking, the position cursor moving down the tracks).
#include <benchmark/benchmark.h>

#include "file_terminal.h"
#include "shared/screen/glyphs.h"
#include "shared/screen/screen.h"

namespace {

using namespace shared::screen;

// Something like the Global view: a status line, 40 track rows of names and
// dotted beat cells, menus.
void draw_view(Screen& s, int frame) {
    s.set_current_attr(0x70);
    for (int row = 0; row < ROWS; ++row) {
        s.set_pos(0, row);
        s.write_char(glyph::LIGHT_VERTICAL);
        s.put_text_padded(row % 2 ? "Track name" : "Piano part", 12);
        s.set_attr_run(static_cast<std::uint8_t>(0x2F + (row + frame) % 3), 12, 1, row);
        s.set_pos(14, row);
        s.draw_dots(0, 4, 0x70, 0x7F);
        s.set_current_attr(0x3E);
        if ((row + frame) % 5 == 0) s.draw_bar(6, 20 + (row * 7 + frame) % 30, row, 0);
        s.set_current_attr(0x70);
        s.put_number_at(row * 10 + frame, 64, row, 4, false);
        s.write_char_at(glyph::LIGHT_VERTICAL, 79, row);
    }
}

void BM_FullRedraw(benchmark::State& state) {
    Screen s;
    int frame = 0;
    for (auto _ : state) {
        draw_view(s, frame++);
        benchmark::DoNotOptimize(s.surface().get(1234));
    }
}
BENCHMARK(BM_FullRedraw);

void BM_PresentFullFrame(benchmark::State& state) {
    FileTerminal term;
    auto& p = term.presenter;
    if (!p) {
        state.SkipWithError("no terminal description");
        return;
    }
    Screen a, b;
    draw_view(a, 0);
    draw_view(b, 1);
    b.surface().fill(make_cell('#', 0x1E));
    std::size_t frames = 0, bytes0 = term.bytes_sent();
    for (auto _ : state) {
        p->present(frames % 2 ? a : b, true);
        ++frames;
    }
    state.counters["bytes_per_frame"] = static_cast<double>(term.bytes_sent() - bytes0) / static_cast<double>(frames);
}
BENCHMARK(BM_PresentFullFrame);

void BM_PresentPlaybackFrame(benchmark::State& state) {
    FileTerminal term;
    auto& p = term.presenter;
    if (!p) {
        state.SkipWithError("no terminal description");
        return;
    }
    Screen s;
    draw_view(s, 0);
    p->present(s, true);
    std::size_t frames = 0, bytes0 = term.bytes_sent();
    int tick = 0;
    for (auto _ : state) {
        // The time display, the position cursor column and two beat cells change.
        tick = (tick + 8) % 192;
        s.set_pos(22, 1);
        s.put_text("beat-01 ");
        s.put_number(static_cast<long>(frames / 24), 4, false);
        s.put_char(':');
        s.put_number(tick, 3, false);
        int col = 14 + static_cast<int>(frames % 48);
        int prev = 14 + static_cast<int>((frames + 47) % 48);
        for (int row = 3; row < 43; ++row) {
            s.set_attr_at(0x70, prev, row);
            s.set_attr_at(0x2E, col, row);
        }
        s.put_cell_at(glyph::LOWER_HALF_BLOCK, 0x3E, col, 10);
        s.put_cell_at(glyph::LOWER_HALF_BLOCK, 0x3E, col, 20);
        p->present(s, true);
        ++frames;
    }
    state.counters["bytes_per_frame"] = static_cast<double>(term.bytes_sent() - bytes0) / static_cast<double>(frames);
}
BENCHMARK(BM_PresentPlaybackFrame);

}  // namespace

BENCHMARK_MAIN();
