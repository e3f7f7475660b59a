// FM rendering against real time, and the write-to-sound latency of the ALSA output.
//
// Each render benchmark plays 9 voices of the default bank and renders one
// second of stereo 48 kHz audio in 128-frame blocks, as the audio thread does;
// "x_realtime" is audio seconds per CPU second, "checksum" guards optimisations
// (an optimised core must render the same samples).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/audio/offline_renderer.h"
#include "platform/clock/time_base.h"
#include "shared/fm/fm_driver.h"

namespace {

using namespace platform::audio;

std::uint64_t frozen_clock() { return 0; }

void render_nine_voices(benchmark::State& state, OplCoreKind kind) {
    platform::clock::set_time_source(&frozen_clock);
    constexpr int RATE = 48000, BLOCK = 128;
    std::uint64_t checksum = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OfflineRenderer renderer(kind, RATE);
        shared::fm::FmDriver fm(renderer.chip(), &renderer.controls());
        fm.fm_init(true, 4);
        for (int ch = 0; ch < 9; ++ch) {
            fm.fm_message(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(ch * 9), 0);
            fm.fm_message(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(48 + ch * 4), 100);
        }
        std::vector<std::int16_t> out(2 * RATE);
        state.ResumeTiming();
        for (int done = 0; done < RATE; done += BLOCK) renderer.render(out.data() + 2 * done, BLOCK);
        frames += RATE;
        state.PauseTiming();
        checksum = 0;
        for (std::int16_t s : out) checksum = checksum * 31 + static_cast<std::uint16_t>(s);
        state.ResumeTiming();
    }
    platform::clock::set_time_source(nullptr);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / RATE, benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007);
}

void BM_RenderNuked(benchmark::State& state) { render_nine_voices(state, OplCoreKind::nuked); }
void BM_RenderFast(benchmark::State& state) { render_nine_voices(state, OplCoreKind::fast); }
BENCHMARK(BM_RenderNuked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFast)->Unit(benchmark::kMillisecond);

// Latency from the buffer settings: one block waited for, the queued frames, the safety margin.
void BM_LatencyAlsaDefault(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ALSA_PERIOD_FRAMES);
    state.counters["latency_ms"] =
        block_latency_ms(ALSA_PERIOD_FRAMES, ALSA_PERIOD_FRAMES * ALSA_PREFILL_PERIODS, ALSA_RATE);
}
// JACK's is measured, against the latency the output reports: bench_fm_latency.
BENCHMARK(BM_LatencyAlsaDefault)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
