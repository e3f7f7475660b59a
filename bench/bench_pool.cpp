// The costliest pool operations on a full pool: every run move copies whole
// blocks, so the cost is the number of blocks above the changed run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "seq/song/pool.h"

namespace {

using namespace seq::song;

void stamp(BlockPool& pool, SlotTable& slots, int slot, int seed) {
    EventCell* c = slots[slot].events;
    for (int i = 0; i < pool.run_blocks(slot) * BLOCK_CELLS; ++i)
        c[i] = make_event(i % 192, 0x90 | (seed & 15), i & 0x7F, seed);
}

// Over the cells of slots first..last.
std::uint64_t checksum(const BlockPool& pool, const SlotTable& slots, int first, int last) {
    std::uint64_t sum = 0;
    for (int s = first; s <= last; ++s) {
        const EventCell* c = slots[s].events;
        if (!c) continue;
        for (int i = 0; i < pool.run_blocks(s) * BLOCK_CELLS; ++i)
            sum = sum * 31 + (c[i].tick ^ c[i].status << 8 ^ c[i].data1 << 16 ^ c[i].data2 << 24);
    }
    return sum;
}

// The lowest run grows from 1 to 128 blocks and back under `above` full runs.
void resize_lowest(benchmark::State& state) {
    const int above = static_cast<int>(state.range(0));
    SlotTable slots{};
    BlockPool pool{slots};
    if (!pool.pool_create(DEFAULT_FREE_BYTES)) {
        state.SkipWithError("pool");
        return;
    }
    pool.run_alloc(0, 1);
    for (int s = 1; s <= above; ++s) {
        pool.run_alloc(s, MAX_RUN_BLOCKS);
        stamp(pool, slots, s, s);
    }
    const std::uint64_t before = checksum(pool, slots, 1, above);
    for (auto _ : state) {
        pool.run_resize(0, MAX_RUN_BLOCKS);
        pool.run_resize(0, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.SetBytesProcessed(state.iterations() * 2 * std::int64_t(above) * MAX_RUN_BLOCKS * BLOCK_BYTES);
    state.counters["checksum_ok"] = checksum(pool, slots, 1, above) == before ? 1 : 0;
}

// Freeing a full run under one full run and taking it back: the largest
// single run moved by the largest distance.
void free_under_full_run(benchmark::State& state) {
    SlotTable slots{};
    BlockPool pool{slots};
    if (!pool.pool_create(DEFAULT_FREE_BYTES)) {
        state.SkipWithError("pool");
        return;
    }
    pool.run_alloc(0, MAX_RUN_BLOCKS);
    pool.run_alloc(1, MAX_RUN_BLOCKS);
    // Both runs carry the same cells, so the checksum holds whichever is on top.
    stamp(pool, slots, 0, 1);
    stamp(pool, slots, 1, 1);
    const std::uint64_t before = checksum(pool, slots, 0, 1);
    int low = 0, high = 1;
    for (auto _ : state) {
        pool.run_free(low);  // high moves down by 128
        pool.run_alloc(low, MAX_RUN_BLOCKS);
        std::swap(low, high);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["checksum_ok"] = checksum(pool, slots, 0, 1) == before ? 1 : 0;
}

}  // namespace

BENCHMARK(resize_lowest)->Arg(1)->Arg(44)->Unit(benchmark::kMicrosecond);
BENCHMARK(free_under_full_run)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
