// Undo history: what each command costs the user (the snapshot before it and
// the comparison after it, on the busy 40-track song), and undo plus redo of
// one step over the largest track (16380 cells). Goal: undo or redo <= 1 ms.

#include <benchmark/benchmark.h>

#include "largest_track.h"
#include "seq/history/song_history.h"

namespace {

using namespace seq;

// The largest song: 40 tracks of 16380 cells each.
std::unique_ptr<song::Song> largest_song() {
    auto s = std::make_unique<song::Song>();
    if (!s->pool.pool_create(song::DEFAULT_FREE_BYTES) || !s->init_slots()) return nullptr;
    for (int t = 0; t < song::TRACK_COUNT; ++t) {
        if (!kolm_bench::fill_largest_track(*s, t)) return nullptr;
    }
    return s;
}

// A command that changes one setting of one track, on the largest song.
void snapshot_and_record(benchmark::State& state) {
    auto song = largest_song();
    history::SongHistory h;
    int n = 0;
    for (auto _ : state) {
        h.snapshot(*song);
        song->slots[0].delay = static_cast<std::int16_t>(++n % 100);
        benchmark::DoNotOptimize(h.record(*song, "delay"));
    }
    state.counters["history_bytes"] = static_cast<double>(h.bytes());
    state.counters["steps"] = static_cast<double>(h.steps());
}
BENCHMARK(snapshot_and_record)->Unit(benchmark::kMicrosecond);

void undo_and_redo_a_full_track(benchmark::State& state) {
    auto song = largest_song();
    history::SongHistory h;
    h.snapshot(*song);
    song->slots[1].events[2] = song::make_event(1, 0x90, 0x30, 0x10);  // a cell of a full track
    h.record(*song, "track");
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.undo(*song));
        benchmark::DoNotOptimize(h.redo(*song));
    }
    state.counters["step_bytes"] = static_cast<double>(h.bytes());
}
BENCHMARK(undo_and_redo_a_full_track)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
