// Timer thread quality: how late each wake-up comes against the ideal absolute
// schedule at the fastest play rate (tempo 239, 764.9 ticks per second), alone
// and with a busy core beside it; and what an idle clock costs.
//
// Goals: p99 <= 100 us idle, <= 200 us loaded, max <= 1 ms; idle clock < 1 % of
// a core. KOLM_BENCH_SECONDS shortens the 30 s runs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/clock/timer.h"
#include "seq/frame/clock_control.h"
#include "seq/frame/context_switch.h"
#include "seq/song/song_state.h"

namespace {

using namespace std::chrono;

int run_seconds(int fallback) {
    const char* s = std::getenv("KOLM_BENCH_SECONDS");
    const int v = s ? std::atoi(s) : 0;
    return v > 0 ? v : fallback;
}

struct Samples {
    std::vector<std::int64_t> late_ns;
    std::atomic<std::size_t> count{0};
};

void record(void* context, std::int64_t late_ns) {
    auto* s = static_cast<Samples*>(context);
    const std::size_t i = s->count.load(std::memory_order_relaxed);
    if (i < s->late_ns.size()) {
        s->late_ns[i] = late_ns;
        s->count.store(i + 1, std::memory_order_release);
    }
}

struct NoWork : platform::clock::TickHandler {
    std::atomic<std::uint64_t> ticks{0};
    void tick() override { ticks.fetch_add(1, std::memory_order_relaxed); }
    void step() override {}
};

void lateness(benchmark::State& state, bool loaded) {
    const int seconds = run_seconds(30);
    const std::uint32_t divisor = seq::frame::tempo_rate(239).divisor;
    for (auto _ : state) {
        Samples samples;
        samples.late_ns.assign(static_cast<std::size_t>(seconds) * 800 + 1000, 0);
        std::atomic<bool> stop_busy{false};
        std::thread busy;
        if (loaded) {
            busy = std::thread([&] {
                std::uint64_t x = 1;
                while (!stop_busy.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
                benchmark::DoNotOptimize(x);
            });
        }
        auto timer = platform::clock::make_thread_timer();
        NoWork handler;
        timer->set_divisor(divisor);
        platform::clock::set_lateness_probe(*timer, &record, &samples);
        timer->start(handler);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        timer->stop();
        const auto stats = platform::clock::timer_stats(*timer);
        stop_busy.store(true);
        if (busy.joinable()) busy.join();

        std::vector<std::int64_t> v(samples.late_ns.begin(),
                                    samples.late_ns.begin() + static_cast<long>(samples.count.load()));
        std::sort(v.begin(), v.end());
        const auto pct = [&](double p) {
            return v.empty() ? 0.0 : static_cast<double>(v[static_cast<std::size_t>(p * (v.size() - 1))]) / 1000.0;
        };
        state.counters["wakeups"] = static_cast<double>(v.size());
        state.counters["ticks"] = static_cast<double>(handler.ticks.load());
        state.counters["p50_us"] = pct(0.50);
        state.counters["p99_us"] = pct(0.99);
        state.counters["max_us"] = v.empty() ? 0.0 : static_cast<double>(v.back()) / 1000.0;
        state.counters["over_200us"] = static_cast<double>(v.end() - std::upper_bound(v.begin(), v.end(), 200'000));
        state.counters["late_ticks"] = static_cast<double>(stats.late_ticks);
        state.counters["realtime"] = stats.realtime ? 1 : 0;
        state.SetIterationTime(seconds);
    }
}

void BM_TickLateness(benchmark::State& state) { lateness(state, false); }
void BM_TickLatenessBusyCore(benchmark::State& state) { lateness(state, true); }

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The whole idle clock: the timer thread at the idle rate running the tick
// routine, with no task.
void BM_IdleClockCpu(benchmark::State& state) {
    const int seconds = run_seconds(5);
    for (auto _ : state) {
        auto timer = platform::clock::make_thread_timer();
        seq::song::SongState song_state;
        seq::frame::ClockHooks hooks;
        seq::frame::Clock clock(*timer, song_state, hooks);
        clock.clock_idle();
        const double cpu0 = cpu_seconds();
        const auto t0 = steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu = cpu_seconds() - cpu0;
        const double wall = duration<double>(steady_clock::now() - t0).count();
        clock.clock_stop();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["elapsed_units_per_s"] = clock.elapsed() / wall;
        state.SetIterationTime(wall);
    }
}

// One round trip command -> display -> command, as the main loop makes per key.
void BM_ContextRoundTrip(benchmark::State& state) {
    seq::frame::Contexts contexts;
    bool finish = false;
    contexts.display_start([&] {
        while (!finish) contexts.display_yield_to_command();
    });
    for (auto _ : state) contexts.command_yield_to_display();
    finish = true;
    contexts.command_yield_to_display();
}

}  // namespace

BENCHMARK(BM_ContextRoundTrip);
BENCHMARK(BM_TickLateness)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TickLatenessBusyCore)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleClockCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
