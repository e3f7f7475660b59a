// What an engine message costs the timer thread: alone, and while the
// foreground sends sysex dumps over a slow line (each dump's write takes 2 ms).
// The second is the one that matters: the timer thread must not sit out a dump.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "shared/midi/midi_port.h"

namespace {

using Clock = std::chrono::steady_clock;

class SlowLineDevice final : public platform::midi::MidiDevice {
public:
    SlowLineDevice() : MidiDevice(platform::midi::MidiBackend::none, "bench") {}
    bool write(const std::uint8_t*, std::size_t count) override {
        if (count > 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    bool start_input(platform::midi::InputSink&) override { return true; }
    void stop_input() override {}
    bool has_input() const override { return false; }
    std::string describe() const override { return "bench"; }
};

void BM_EngineMessage(benchmark::State& state) {
    shared::midi::MidiPort port(std::make_unique<SlowLineDevice>());
    port.port_start();
    std::uint8_t key = 0;
    for (auto _ : state) {
        port.out_message(0x90, key, 100);
        key = (key + 1) & 0x7F;
    }
}

// Messages at the pace of a busy song (one per 50 us) while dumps go out back
// to back; the call time of every message is measured.
void BM_EngineMessageDuringDumps(benchmark::State& state) {
    shared::midi::MidiPort port(std::make_unique<SlowLineDevice>());
    port.port_start();
    std::atomic<bool> stop{false};
    std::thread foreground([&] {
        std::uint8_t dump[64] = {0xF0};
        dump[63] = 0xF7;
        while (!stop.load()) port.out_bytes(dump, sizeof dump);
    });
    double worst_us = 0;
    double total_us = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = Clock::now();
            port.out_message(0x90, static_cast<std::uint8_t>(i & 0x7F), 100);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            worst_us = std::max(worst_us, us);
            total_us += us;
            ++calls;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(total_us / 1e6);
    }
    stop = true;
    foreground.join();
    state.counters["mean_us"] = total_us / static_cast<double>(calls);
    state.counters["worst_us"] = worst_us;
}

}  // namespace

BENCHMARK(BM_EngineMessage);
BENCHMARK(BM_EngineMessageDuringDumps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
