// Engine step cost: one tick of a pass over the busy song (busy_song.h), to a
// sink that only sums what it receives; the sum is reported as a checksum so
// an optimisation that changes what is sent shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "busy_song.h"
#include "seq/engine/realtime.h"

namespace {

using namespace seq;

class SumOutput final : public engine::EngineOutput {
public:
    std::uint64_t sum = 0, messages = 0;
    void midi_message(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) override { add(s, d1, d2); }
    void midi_byte(std::uint8_t b) override { add(b, 0, 0); }
    void fm_message(std::uint8_t s, std::uint8_t d1, std::uint8_t d2, bool) override { add(s, d1, d2); }
    void fm_all_notes_off_channel(int) override {}
    void fm_release_live() override {}
    void fm_all_off() override {}
    void fm_drums_off() override {}
    bool fm_rhythm_mode() const override { return false; }
    void fm_reload_program(int) override {}
    void fm_reload_drums() override {}
    void speaker_on(std::uint16_t) override {}
    void speaker_off() override {}

private:
    void add(int s, int d1, int d2) {
        sum = sum * 31 + std::uint64_t(s << 16 | d1 << 8 | d2);
        ++messages;
    }
};

class NoClock final : public engine::EngineClock {
public:
    void set_tempo(int) override {}
    std::uint32_t elapsed() const override { return 0; }
    void release_hold() override {}
    void wait_units(std::uint32_t) override {}
};

class NoInput final : public engine::InputSource {
public:
    bool take(engine::InputEntry&) override { return false; }
    bool overflowed() const override { return false; }
    bool pending() const override { return false; }
    void clear_pending() override {}
};

// A pass over the busy song: set up, then one step per tick from (0, 0).
struct BusyPass {
    std::unique_ptr<song::Song> song = kolm_bench::busy_song();
    SumOutput out;
    NoClock clock;
    NoInput input;
    engine::Realtime rt{*song, out, clock, input};
    std::int32_t beat = 0;
    int tick = 0;

    BusyPass() {
        song->build_playlist(0);
        song->state.set_transport(-1, 191);
        rt.playback.begin();
        rt.playback.step();
    }
    ~BusyPass() { rt.playback.end(); }
    void step() {
        song->state.set_transport(beat, tick);
        rt.playback.step();
        if (++tick == song::TICKS_PER_BEAT) {
            tick = 0;
            ++beat;
        }
    }
};

void BM_EngineStep40BusyTracks(benchmark::State& state) {
    // The checksum of a fixed stretch (16 beats, a loop and a quarter), so it
    // does not depend on how many iterations the timing took.
    std::uint64_t checksum = 0;
    {
        BusyPass fixed;
        for (int i = 0; i < 16 * song::TICKS_PER_BEAT; ++i) fixed.step();
        checksum = fixed.out.sum;
    }
    BusyPass pass;
    for (auto _ : state) pass.step();
    state.counters["messages_per_tick"] =
        benchmark::Counter(double(pass.out.messages) / double(state.iterations()));
    state.counters["checksum"] = double(checksum % 1000000007);
}
BENCHMARK(BM_EngineStep40BusyTracks);

}  // namespace

BENCHMARK_MAIN();
