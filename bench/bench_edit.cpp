// Each structural edit on the largest track (16380 cells, 5459 beats with a
// note each). Every benchmark runs an edit and the edit that undoes it, so
// the track is the same at each iteration; `checksum_ok` says the track came
// back cell for cell, which keeps an optimisation honest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "largest_track.h"
#include "seq/edit/block.h"
#include "seq/edit/merge.h"
#include "seq/edit/splice.h"
#include "seq/edit/track_commands.h"

namespace {

using namespace seq;
using song::EventCell;
using song::Song;

constexpr int T = 1;  // above track 0, so track slot edits move it

std::unique_ptr<Song> largest_song() {
    auto s = std::make_unique<Song>();
    if (!s->pool.pool_create(song::DEFAULT_FREE_BYTES) || !s->init_slots()) return nullptr;
    if (!kolm_bench::fill_largest_track(*s, T)) return nullptr;
    s->recompute_summaries(0, song::MAX_BEATS - 1, T, song::SUMMARY_ALL);
    return s;
}

std::uint64_t checksum(const Song& song, int slot) {
    std::uint64_t sum = 1469598103934665603ull;
    const song::TrackHeader& h = song.slots[slot];
    for (int i = 0; i < h.cells; ++i) {
        const EventCell& c = h.events[i];
        sum = (sum ^ (c.tick | c.status << 8 | c.data1 << 16 | std::uint32_t(c.data2) << 24)) * 1099511628211ull;
    }
    return sum;
}

// Runs edit-and-undo pairs; `setup` prepares the clipboard once.
template <typename Setup, typename Edit>
void run(benchmark::State& state, Setup setup, Edit edit) {
    auto owner = largest_song();
    if (!owner) {
        state.SkipWithError("song");
        return;
    }
    Song& song = *owner;
    setup(song);
    const std::uint64_t before = checksum(song, T);
    bool ok = true;
    for (auto _ : state) ok = edit(song) && ok;
    state.counters["checksum_ok"] = ok && checksum(song, T) == before ? 1 : 0;
    state.SetItemsProcessed(state.iterations());
}

void none(Song&) {}

void copy_beat(Song& song, int beat) { edit::copy_block(song, T, beat, beat + 1); }

// Delete one beat in the middle, paste it back from the clipboard.
void delete_and_paste(benchmark::State& state) {
    run(state, [](Song& s) { copy_beat(s, 2700); },
        [](Song& s) {
            return edit::splice(s, {.slot = T, .start = 2700, .remove = 1, .cut_notes = true, .shift_loop = true}) &&
                   edit::splice(s, {.slot = T,
                                    .start = 2700,
                                    .insert = 1,
                                    .source = s.slots[song::SLOT_CLIPBOARD].events,
                                    .cut_notes = true,
                                    .seal_copies = true,
                                    .shift_loop = true});
        });
}

// Copying 1000 beats into the clipboard.
void copy_block(benchmark::State& state) {
    run(state, none, [](Song& s) { return edit::copy_block(s, T, 1000, 2000); });
}

// Wiping 16 beats and pasting their copy over them.
void wipe_and_paste_over(benchmark::State& state) {
    run(state, [](Song& s) { edit::copy_block(s, T, 96, 112); },
        [](Song& s) {
            s.state.selection = song::BlockSelection{T, 96, 0, 112, 0};
            return edit::block_wipe(s).ok() && edit::block_paste_over(s, edit::EditCursor{T, 96, 1}, 1).ok();
        });
}

// Joining the track's own beats: the mix drops every note, the track stays.
void join_same_beats(benchmark::State& state) {
    run(state, [](Song& s) { edit::copy_block(s, T, 2400, 2412); },
        [](Song& s) { return edit::block_join(s, edit::EditCursor{T, 2400, 1}, 1).ok(); });
}

// A replacing merge of 12 beats, as recording overwrites them.
void merge_overwrite(benchmark::State& state) {
    run(state, [](Song& s) { edit::copy_block(s, T, 2400, 2412); },
        [](Song& s) {
            const edit::MergeRequest rq{T, 2400, 12, s.slots[song::SLOT_CLIPBOARD].events, 1, false};
            return edit::merge_beats(s, rq) == edit::MergeFailure::none;
        });
}

// Inserting and deleting track slot 0 under the track.
void track_slot_insert_delete(benchmark::State& state) {
    run(state, [](Song& s) { s.state.current_track = 0; },
        [](Song& s) {
            int solo = -1;
            s.state.current_track = 0;
            const bool ok = edit::track_insert(s, solo).ok();
            edit::track_delete(s, solo);
            return ok;
        });
}

}  // namespace

BENCHMARK(delete_and_paste);
BENCHMARK(copy_block);
BENCHMARK(wipe_and_paste_over);
BENCHMARK(join_same_beats);
BENCHMARK(merge_overwrite);
BENCHMARK(track_slot_insert_delete);

BENCHMARK_MAIN();
