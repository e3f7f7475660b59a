// Each manipulation of the Manip menus on the largest track (16380 cells,
// 5459 beats with a note each, the notes a little off the beat) and on a
// whole song of 40 such tracks. Every iteration starts from the same song;
// `checksum` is a checksum of the result, so an optimisation that changes
// what a manipulation does shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "seq/edit/manip_length.h"
#include "seq/edit/manip_splice.h"
#include "seq/edit/manip_time.h"
#include "seq/edit/manip_values.h"
#include "largest_track.h"

namespace {

using namespace seq;
using song::EventCell;
using song::Song;

constexpr int BEATS = 5459;  // of the largest track

// The shared largest track with its notes moved a little off the beat, so
// that quantize and legato have work to do.
bool fill_largest(Song& s, int slot) {
    if (!kolm_bench::fill_largest_track(s, slot)) return false;
    song::TrackHeader& h = s.slots[slot];
    int beat = -1;
    for (int i = 0; i < h.cells; ++i) {
        EventCell& c = h.events[i];
        if (c.is_beat_mark()) beat = c.beat_number();
        else if (c.is_note_on()) c.tick = static_cast<std::uint8_t>(beat % 7);
        else if (c.is_note_off()) c.tick = static_cast<std::uint8_t>(100 + beat % 5);
    }
    s.recompute_summaries(0, song::MAX_BEATS - 1, slot, song::SUMMARY_ALL);
    return true;
}

// Of every track, the new ones of a split included.
std::uint64_t checksum(const Song& song) {
    std::uint64_t sum = 1469598103934665603ull;
    for (int slot = 0; slot < song::TRACK_COUNT; ++slot) {
        const song::TrackHeader& h = song.slots[slot];
        for (int i = 0; i < h.cells; ++i) {
            const EventCell& c = h.events[i];
            sum = (sum ^ (c.tick | c.status << 8 | c.data1 << 16 | std::uint32_t(c.data2) << 24)) * 1099511628211ull;
        }
    }
    return sum;
}

using Manip = std::function<void(Song&, const edit::ManipBlock&, edit::Random&)>;

// Runs `m` over the whole of each of `tracks` largest tracks.
void run(benchmark::State& state, int tracks, const Manip& m) {
    auto owner = std::make_unique<Song>();
    Song& s = *owner;
    if (!s.pool.pool_create(song::DEFAULT_FREE_BYTES) || !s.init_slots()) return state.SkipWithError("pool");
    for (int t = 0; t < tracks; ++t)
        if (!fill_largest(s, t)) return state.SkipWithError("song");
    std::vector<std::vector<EventCell>> start(tracks);
    for (int t = 0; t < tracks; ++t) start[t].assign(s.slots[t].events, s.slots[t].events + s.slots[t].cells);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int slot = 0; slot < song::TRACK_COUNT; ++slot) {
            if (slot < tracks) {
                s.fit_run(slot, int(start[slot].size()));
                std::copy(start[slot].begin(), start[slot].end(), s.slots[slot].events);
                s.slots[slot].cells = static_cast<std::uint16_t>(start[slot].size());
                s.slots[slot].track_flags = song::TF_DATA;
                s.renumber_beats(slot);
            } else if (s.slots[slot].holds_data()) {  // a split's new tracks
                s.pool.run_free(slot);
                s.init_slot(slot);
            }
        }
        edit::Random random(7);
        state.ResumeTiming();
        for (int t = 0; t < tracks; ++t) m(s, edit::ManipBlock{t, 0, BEATS}, random);
        state.PauseTiming();
        sum = checksum(s);
        state.ResumeTiming();
    }
    state.counters["checksum"] = static_cast<double>(sum % 1000000007ull);
}

void register_all() {
    struct Entry {
        const char* name;
        Manip m;
    };
    const Entry entries[] = {
        {"set_channel", [](auto& s, auto& b, auto&) { edit::set_channel(s, b, 2); }},
        {"transpose", [](auto& s, auto& b, auto&) { edit::transpose(s, b, 1); }},
        {"velocity", [](auto& s, auto& b, auto& r) { edit::change_velocity(s, b, {5, 90, 10, 5}, r); }},
        {"compression", [](auto& s, auto& b, auto&) { edit::compress(s, b, 64, 200); }},
        {"event_values", [](auto& s, auto& b, auto& r) { edit::change_event_values(s, b, 7, {1, 100, 0, 0}, r); }},
        {"renumber", [](auto& s, auto& b, auto&) { edit::renumber_events(s, b, 7, 10); }},
        {"split_key", [](auto& s, auto& b, auto&) { edit::split_by_key(s, b, 60, 66, edit::SplitOthers::both); }},
        {"split_channel", [](auto& s, auto& b, auto&) { edit::split_by_channel(s, b); }},
        {"time_expand_200", [](auto& s, auto& b, auto&) { edit::time_expand(s, b, 200); }},
        {"time_expand_50", [](auto& s, auto& b, auto&) { edit::time_expand(s, b, 50); }},
        {"quantize", [](auto& s, auto& b, auto&) { edit::quantize(s, b, 4, 0, 50); }},
        {"quantize_swing", [](auto& s, auto& b, auto&) { edit::quantize(s, b, 8, 20, 66); }},
        {"glide", [](auto& s, auto& b, auto&) { edit::time_glide(s, b, 30); }},
        {"humanize", [](auto& s, auto& b, auto& r) { edit::humanize(s, b, 6, r); }},
        {"legato", [](auto& s, auto& b, auto&) { edit::legato(s, b, 1); }},
        {"length", [](auto& s, auto& b, auto& r) { edit::change_lengths(s, b, 48, 0, 0, r); }},
        {"unpedal", [](auto& s, auto& b, auto&) { edit::unpedal(s, b, true); }},
        {"continuity", [](auto& s, auto& b, auto&) { edit::block_continuity(s, b); }},
    };
    for (const Entry& e : entries) {
        const Manip m = e.m;
        benchmark::RegisterBenchmark((std::string("track/") + e.name).c_str(),
                                     [m](benchmark::State& st) { run(st, 1, m); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("song40/") + e.name).c_str(),
                                     [m](benchmark::State& st) { run(st, 40, m); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
