// Tick lateness of a pass at the fastest play rate (tempo 239, 764.9 ticks per
// second): the clock in play mode on the timer thread, driving the playback
// engine over the busy song (busy_song.h) into a MIDI device, as the program
// assembles them; alone and with a busy core beside it. Also what an idle
// clock costs.
//
// Each tick is measured against its deadline on the timer's absolute schedule:
//   p50/p99/max_us  when its wake-up's step ended (its events were written),
//                   the lateness a musician hears;
//   wake_*_us       when the timer thread woke for it, the timer alone.
// A wake-up that finds several deadlines passed runs all their ticks, each
// counted late against its own deadline.
//
// Goals: p99 <= 100 us idle, <= 200 us loaded, max <= 1 ms; idle clock < 1 % of
// a core. KOLM_BENCH_SECONDS shortens the 30 s runs; KOLM_BENCH_MIDI names the
// device as KOLMMIDI would (default: the log device into a temporary file,
// removed afterwards, so every message costs a formatted line and a write).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "busy_song.h"
#include "platform/audio/opl_chip.h"
#include "platform/clock/timer.h"
#include "platform/midi/midi_device.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/engine/realtime.h"
#include "seq/clock/clock_control.h"
#include "seq/clock/clock_wiring.h"
#include "seq/clock/context_switch.h"
#include "seq/song/song_state.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/midi_port.h"

namespace {

using namespace std::chrono;
using platform::clock::divisor_counts;
using platform::clock::pit_counts_ns;

constexpr int PASS_TEMPO = 239;

int run_seconds(int fallback) {
    const char* s = std::getenv("KOLM_BENCH_SECONDS");
    const int v = s ? std::atoi(s) : 0;
    return v > 0 ? v : fallback;
}

std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Per-tick lateness, written on the timer thread between the lateness probe
// (the wake-up) and the end of the engine's step. Armed only while the pass
// plays; read by the foreground once the engine has stopped.
class TickLog {
public:
    TickLog(std::size_t capacity, std::uint32_t divisor) : sent_(capacity), wake_(capacity), divisor_(divisor) {}

    void arm(bool on) { armed_.store(on, std::memory_order_release); }

    static void probe(void* context, std::int64_t late_ns) {
        auto* log = static_cast<TickLog*>(context);
        if (!log->armed_.load(std::memory_order_acquire)) return;
        log->woke_ = monotonic_ns();
        log->deadline_ = log->woke_ - late_ns;
        log->pending_ = true;
    }

    // After the step of a probed wake-up: one entry per tick it ran.
    void step_done() {
        if (!pending_) return;
        pending_ = false;
        const std::int64_t done = monotonic_ns();
        const std::int64_t late = woke_ - deadline_;
        const std::int64_t period = pit_counts_ns(divisor_counts(divisor_));
        // The timer's own count; after a stall it runs one tick and re-anchors.
        const std::uint64_t due =
            late > platform::clock::STALL_NS ? 1 : 1 + static_cast<std::uint64_t>(late / period);
        ++wakeups_;
        std::size_t n = count_.load(std::memory_order_relaxed);
        for (std::uint64_t i = 0; i < due && n < sent_.size(); ++i, ++n) {
            const std::int64_t deadline = deadline_ + pit_counts_ns(i * divisor_counts(divisor_));
            sent_[n] = done - deadline;
            wake_[n] = woke_ - deadline;
        }
        count_.store(n, std::memory_order_release);
    }

    std::vector<std::int64_t> sent() const { return sorted(sent_); }
    std::vector<std::int64_t> wake() const { return sorted(wake_); }
    std::uint64_t wakeups() const { return wakeups_; }

private:
    std::vector<std::int64_t> sorted(const std::vector<std::int64_t>& v) const {
        std::vector<std::int64_t> r(v.begin(), v.begin() + static_cast<long>(count_.load(std::memory_order_acquire)));
        std::sort(r.begin(), r.end());
        return r;
    }

    std::vector<std::int64_t> sent_, wake_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> armed_{false};
    std::uint32_t divisor_;
    // The latest probed wake-up (timer thread only).
    bool pending_ = false;
    std::int64_t woke_ = 0, deadline_ = 0;
    std::uint64_t wakeups_ = 0;
};

// The engine as the clock's play task, with the end of each step noted.
class MeasuredTask final : public seq::clock::TimerTask {
public:
    MeasuredTask(seq::clock::TimerTask& inner, TickLog& log) : inner_(inner), log_(log) {}
    void begin() override { inner_.begin(); }
    void step() override {
        inner_.step();
        log_.step_done();
    }
    void end() override { inner_.end(); }
    bool quiet() const override { return inner_.quiet(); }

private:
    seq::clock::TimerTask& inner_;
    TickLog& log_;
};

// Where the MIDI goes: KOLM_BENCH_MIDI, or a log file of our own.
struct MidiOut {
    std::string log_path;  // ours to remove; empty when KOLM_BENCH_MIDI named the device
    std::unique_ptr<platform::midi::MidiDevice> device;
    std::string error;

    MidiOut() {
        std::string device_name;
        if (const char* s = std::getenv("KOLM_BENCH_MIDI"); s && *s) {
            device_name = s;
        } else {
            const char* dir = std::getenv("TMPDIR");
            std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kolm-bench-tick-XXXXXX";
            const int fd = mkstemp(name.data());
            if (fd < 0) {
                error = "cannot create a temporary MIDI log";
                return;
            }
            ::close(fd);
            log_path = name;
            device_name = "log:" + name;
        }
        device = platform::midi::open_midi_device(device_name, error);
    }
    ~MidiOut() {
        if (!log_path.empty()) std::remove(log_path.c_str());
    }
    // Lines our log received: the messages that went out.
    double logged_messages() const {
        std::ifstream in(log_path, std::ios::binary);
        return static_cast<double>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
};

// The real-time half as the bring-up wires it (no screen, no FM sound); the
// clock comes last.
struct PassRig {
    std::unique_ptr<seq::song::Song> song = kolm_bench::busy_song();
    platform::audio::NullChip null_chip;
    shared::midi::MidiPort port;
    shared::fm::FmDriver fm{null_chip, nullptr};
    seq::engine::DeviceOutput output{port, &fm, nullptr};
    seq::engine::PortInput input{port, song->state};
    std::unique_ptr<platform::clock::Timer> timer = platform::clock::make_thread_timer();
    seq::engine::ClockServices services{clock};  // bound now, used once the clock exists
    seq::engine::Realtime rt{*song, output, services, input};
    seq::clock::SimulationHooks simulation{port};
    seq::engine::EngineHooks hooks{rt, &simulation};
    MeasuredTask task;
    seq::clock::Clock clock{*timer, song->state, hooks};

    PassRig(std::unique_ptr<platform::midi::MidiDevice> device, TickLog& log)
        : port(std::move(device)), task(rt.playback, log) {
        // Before the timer thread starts: the probe is then set for its life.
        platform::clock::set_lateness_probe(*timer, &TickLog::probe, &log);
        port.set_stamp_source(seq::clock::song_stamp_source(song->state));
        port.port_start();
        clock.set_tasks(&rt.idle, &task);
        clock.set_card_present(true);
        clock.clock_save_start();
        clock.clock_idle();
        fm.fm_init(true, 6);
    }
    ~PassRig() {
        clock.clock_stop();
        port.port_stop();
    }

    // A play pass from the top for `seconds`, as the pass loop runs it; the
    // song loops endlessly. Returns the beat reached.
    std::int32_t play(TickLog& log, int seconds) {
        using namespace seq;
        auto& st = song->state;
        st.pass_mode = song::PASS_PLAY;
        song->build_playlist(0);
        st.set_transport(-1, song::TICKS_PER_BEAT - 1);
        rt.send_sync(engine::MIDI_START);
        clock.clock_play(st.current_tempo = PASS_TEMPO);
        log.arm(true);
        const auto end = steady_clock::now() + std::chrono::seconds(seconds);
        while (steady_clock::now() < end && clock.mode() == clock::ClockMode::play)
            std::this_thread::sleep_for(milliseconds(1));
        log.arm(false);
        const std::int32_t beat = st.transport().beat;
        clock.clock_idle();
        rt.send_sync(engine::MIDI_STOP);
        st.pass_mode = song::PASS_IDLE;
        return beat;
    }
};

double us_at(const std::vector<std::int64_t>& v, double p) {
    return v.empty() ? 0.0 : static_cast<double>(v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))]) / 1000.0;
}

void lateness(benchmark::State& state, bool loaded) {
    const int seconds = run_seconds(30);
    const std::uint32_t divisor = seq::clock::tempo_rate(PASS_TEMPO).divisor;
    for (auto _ : state) {
        MidiOut midi;
        if (!midi.device) {
            state.SkipWithError(midi.error.c_str());
            return;
        }
        TickLog log(static_cast<std::size_t>(seconds) * 800 + 1000, divisor);
        std::atomic<bool> stop_busy{false};
        std::thread busy;
        if (loaded) {
            busy = std::thread([&] {
                std::uint64_t x = 1;
                while (!stop_busy.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
                benchmark::DoNotOptimize(x);
            });
        }
        platform::clock::TimerStats stats;
        std::int32_t beats = 0;
        {
            PassRig rig(std::move(midi.device), log);
            beats = rig.play(log, seconds);
            stats = platform::clock::timer_stats(*rig.timer);
        }
        stop_busy.store(true);
        if (busy.joinable()) busy.join();

        const std::vector<std::int64_t> sent = log.sent(), wake = log.wake();
        state.counters["ticks"] = static_cast<double>(sent.size());
        state.counters["wakeups"] = static_cast<double>(log.wakeups());
        state.counters["beats"] = beats;
        if (!midi.log_path.empty()) state.counters["midi_messages"] = midi.logged_messages();
        state.counters["p50_us"] = us_at(sent, 0.50);
        state.counters["p99_us"] = us_at(sent, 0.99);
        state.counters["max_us"] = us_at(sent, 1.0);
        state.counters["wake_p50_us"] = us_at(wake, 0.50);
        state.counters["wake_p99_us"] = us_at(wake, 0.99);
        state.counters["wake_max_us"] = us_at(wake, 1.0);
        state.counters["over_200us"] =
            static_cast<double>(sent.end() - std::upper_bound(sent.begin(), sent.end(), 200'000));
        state.counters["over_1ms"] =
            static_cast<double>(sent.end() - std::upper_bound(sent.begin(), sent.end(), 1'000'000));
        state.counters["late_ticks"] = static_cast<double>(stats.late_ticks);
        state.counters["reanchors"] = static_cast<double>(stats.reanchors);
        state.counters["realtime"] = stats.realtime ? 1 : 0;
        state.SetIterationTime(seconds);
    }
}

void BM_PassTickLateness(benchmark::State& state) { lateness(state, false); }
void BM_PassTickLatenessBusyCore(benchmark::State& state) { lateness(state, true); }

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
        seq::clock::ClockHooks hooks;
        seq::clock::Clock clock(*timer, song_state, hooks);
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
    seq::clock::Contexts contexts;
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
BENCHMARK(BM_PassTickLateness)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PassTickLatenessBusyCore)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleClockCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
