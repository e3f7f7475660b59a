// Loading and saving the largest song: 40 tracks of 16380 cells each, as a
// song file and as a MIDI file. Each benchmark reports a checksum of the
// bytes it produced, so a faster version is kept only when it still writes
// the same file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "seq/files/midi_file_write.h"
#include "seq/files/song_file_write.h"
#include "seq/files/song_loader.h"
#include "seq/files/track_install.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"

namespace {

using namespace seq::song;

// FNV-1a over the file image.
double checksum(const std::vector<std::uint8_t>& bytes) {
    // The 32-bit product wraps by design. A double holds every 32-bit integer exactly, so the
    // counter loses nothing.
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return static_cast<double>(h);
}

// Empties a song for the next load without paying for pool_create again. The pool, the headers and
// init_slots go together: a header kept across pool_reset could still refer to cells of the
// previous load.
void reset(Song& song) {
    song.pool.pool_reset();
    for (int s = 0; s < SLOT_COUNT; ++s) song.slots[s].init();
    song.init_slots();
}

// A full track: every beat holds seven paired notes; 16380 cells exactly.
std::vector<EventCell> full_track(int channel) {
    // With MAX_CELLS at 16380, the start mark is followed by 1091 beats of 15 cells (a marker and
    // seven on/off pairs), then a last beat of a marker and six pairs, then the end mark: 1 +
    // 16365 + 13 + 1 = 16380.
    std::vector<EventCell> cells = {make_start_mark()};
    int beat = 0;
    while (static_cast<int>(cells.size()) + 1 < MAX_CELLS) {
        // Cells left for notes once this beat's marker and the final end mark are counted. For the
        // last beat that is 16380 - 1 - 16366 - 1 = 12.
        int room = MAX_CELLS - 1 - static_cast<int>(cells.size()) - 1;  // after this beat's marker
        cells.push_back(make_beat_mark(beat++));
        // A pair is added only if both halves fit, so no note on is left without its note off.
        for (int k = 0; k < 7 && room >= 2; ++k, room -= 2) {
            // Notes start every 20 ticks and last 10, which keeps the cells in time order: the
            // seventh runs from tick 120 to 130. `beat` has already moved on, so beat 0 starts at
            // key 41.
            cells.push_back(make_event(20 * k, 0x90 | channel, 40 + k + (beat % 20), 64 + k));
            cells.push_back(make_event(20 * k + 10, 0x80 | channel, 40 + k + (beat % 20), 0));
        }
    }
    cells.push_back(make_end_mark());
    return cells;
}

std::unique_ptr<Song> largest_song() {
    auto song = std::make_unique<Song>();
    song->pool.pool_create(DEFAULT_FREE_BYTES);
    song->init_slots();
    for (int s = 0; s < TRACK_COUNT; ++s) {
        std::vector<EventCell> cells = full_track(s % 16);
        // The low four bits of the flags carry the same channel as the track's events: slot 17
        // gets channel 1, like slot 1.
        song->slots[s].track_flags = static_cast<std::uint8_t>(TF_DATA | (s % 16));
        seq::files::install_track(*song, s, cells);
        song->recompute_summaries(0, MAX_BEATS - 1, s, SUMMARY_ALL);
    }
    return song;
}

// Shared by the benchmarks and constant; those that load a song pass the loader a copy.
const shared::config::ConfigBlock CONFIG = shared::config::shipped_config();

void BM_SaveLargestSong(benchmark::State& state) {
    auto song = largest_song();
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        image = seq::files::write_song_file(*song, CONFIG);
        // Keeps the compiler from discarding an image that is overwritten in the next iteration.
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["bytes"] = static_cast<double>(image.size());
    state.counters["checksum"] = checksum(image);
}
BENCHMARK(BM_SaveLargestSong)->Unit(benchmark::kMillisecond);

void BM_LoadLargestSong(benchmark::State& state) {
    std::vector<std::uint8_t> image = seq::files::write_song_file(*largest_song(), CONFIG);
    auto song = std::make_unique<Song>();
    // init_slots is left to reset, which runs before every load. That reset is inside the timed
    // loop, so its cost is part of the result.
    song->pool.pool_create(DEFAULT_FREE_BYTES);
    shared::config::ConfigBlock config = CONFIG;
    for (auto _ : state) {
        reset(*song);
        seq::files::LoadResult r = seq::files::load_song_image(image, false, *song, config);
        if (r.tracks != TRACK_COUNT) state.SkipWithError("the largest song did not load");
    }
    // Written back outside the timing, so the checksum depends on what the last load left in the
    // song and the configuration.
    state.counters["checksum"] = checksum(seq::files::write_song_file(*song, config));
}
BENCHMARK(BM_LoadLargestSong)->Unit(benchmark::kMillisecond);

// The goal: a load and a save of the largest song within 10 ms together.
void BM_LoadAndSaveLargestSong(benchmark::State& state) {
    // The source image is made before the loop, so only the reset, the load and the save are
    // timed.
    std::vector<std::uint8_t> image = seq::files::write_song_file(*largest_song(), CONFIG);
    auto song = std::make_unique<Song>();
    song->pool.pool_create(DEFAULT_FREE_BYTES);
    shared::config::ConfigBlock config = CONFIG;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        reset(*song);
        seq::files::load_song_image(image, false, *song, config);
        out = seq::files::write_song_file(*song, config);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["checksum"] = checksum(out);
}
BENCHMARK(BM_LoadAndSaveLargestSong)->Unit(benchmark::kMillisecond);

// Writes `source` as a format 1 MIDI file and loads that into a second song. `source` is never
// changed, so every iteration writes from the same data; the checksum covers the MIDI image.
void BM_MidiFileRoundTrip(benchmark::State& state) {
    auto source = largest_song();
    std::vector<std::uint8_t> image;
    auto song = std::make_unique<Song>();
    song->pool.pool_create(DEFAULT_FREE_BYTES);
    shared::config::ConfigBlock config = CONFIG;
    for (auto _ : state) {
        image = seq::files::write_midi_file(*source, 1);
        reset(*song);
        seq::files::load_song_image(image, false, *song, config);
    }
    state.counters["bytes"] = static_cast<double>(image.size());
    state.counters["checksum"] = checksum(image);
}
BENCHMARK(BM_MidiFileRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
