// Engine step cost: one tick of a pass with 40 busy tracks.
//
// Each track plays a note every 12 ticks (16 a beat, note-on and note-off)
// plus a controller sweep, over 64 beats looped endlessly, to a sink that only
// sums what it receives; the sum is reported as a checksum so an optimisation
// that changes what is sent shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "seq/engine/realtime.h"
#include "seq/song/song.h"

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

std::unique_ptr<song::Song> busy_song() {
    auto s = std::make_unique<song::Song>();
    s->pool.pool_create(song::DEFAULT_FREE_BYTES);
    s->init_slots();
    for (int t = 0; t < 40; ++t) {
        s->create_track(64, t);
        song::set_shown_channel(s->slots[t], t % 16 + 1);
        for (int b = 0; b < 64; ++b)
            for (int k = 0; k < 16; ++k) {
                int tick = k * 12;
                s->insert_event(b, tick, 0x90, 40 + k + t % 8, 90, t, nullptr, true);
                s->insert_event(b, tick + 6, 0x80, 40 + k + t % 8, 0, t, nullptr, true);
                if (k % 4 == 0) s->insert_event(b, tick + 3, 0xB0, 1, (b * 4 + k) & 127, t, nullptr, true);
            }
        s->slots[t].looping_beat = 0;
        s->slots[t].loops = song::LOOPS_ENDLESS;
    }
    return s;
}

// A pass over the busy song: set up, then one step per tick from (0, 0).
struct BusyPass {
    std::unique_ptr<song::Song> song = busy_song();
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
