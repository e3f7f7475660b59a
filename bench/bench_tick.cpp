// Tick lateness of a pass at the fastest play rate (tempo 239, 764.9 ticks per
// second): the clock in play mode on the timer thread, driving the playback
// engine over the busy song (busy_song.h) into a MIDI device, as the program
// assembles them; alone, with a busy core beside it, and with MIDI input
// flooding in beside it (note messages at a DIN cable's full rate and at ten
// times that, through a raw device on a pseudo-terminal, echoed by thru:
// every byte wakes the timer for an input step between ticks; 15 s runs).
// Also what an idle clock costs.
//
// Each tick is measured against its deadline on the timer's absolute schedule:
//   p50/p99/max_us  when its wake-up's step ended (its events were written),
//                   the lateness a musician hears;
//   wake_*_us       when the timer thread woke for it, the timer alone.
// A wake-up that finds several deadlines passed runs all their ticks, each
// counted late against its own deadline.
//
// Goals: p99 <= 100 us idle and with input beside the pass, <= 200 us loaded,
// max <= 1 ms; idle clock < 1 % of a core. KOLM_BENCH_SECONDS sets the length
// of every run; KOLM_BENCH_MIDI names the output device as KOLMMIDI would
// (default: the log device into a temporary file, removed afterwards, so
// every message costs a formatted line and a write).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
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

// Per-tick lateness, written on the timer thread: the tick routine notes each
// play tick, the end of the engine's step closes the wake-up that ran them.
// Armed only while the pass plays; read by the foreground once the engine has
// stopped.
//
// Deadlines come from the timer's lateness probe, which sees the wake-ups that
// ended their sleep at a deadline. A wake-up that input ended on or after a
// deadline (its sleep was cut short, and by the time the thread runs the tick
// is due) is not probed; its ticks are placed on the absolute schedule from
// the last probed deadline (the period of the divisor apart, as the timer
// counts them), and its first tick stands for its wake-up.
class TickLog {
public:
    TickLog(std::size_t capacity, std::uint32_t divisor) : sent_(capacity), wake_(capacity), divisor_(divisor) {}

    void arm(bool on) { armed_.store(on, std::memory_order_release); }

    static void probe(void* context, std::int64_t late_ns) {
        auto* log = static_cast<TickLog*>(context);
        if (!log->armed_.load(std::memory_order_acquire)) return;
        log->woke_ = monotonic_ns();
        log->anchor_deadline_ = log->woke_ - late_ns;
        log->anchor_pending_ = true;
        log->probed_ = true;
    }

    // Each play tick, in the tick routine.
    void tick_ran() {
        if (!armed_.load(std::memory_order_acquire)) return;
        if (anchor_pending_) {
            anchor_tick_ = ticks_;
            anchor_pending_ = false;
            anchored_ = true;
        }
        if (wake_ticks_ == 0 && !probed_) woke_ = monotonic_ns();
        ++wake_ticks_;
        ++ticks_;
    }

    // After the step of a wake-up: one entry per tick it ran.
    void step_done() {
        if (wake_ticks_ > 0 && anchored_) {
            const std::int64_t done = monotonic_ns();
            ++wakeups_;
            if (!probed_) unprobed_ticks_ += wake_ticks_;
            std::size_t n = count_.load(std::memory_order_relaxed);
            for (std::uint64_t k = ticks_ - wake_ticks_; k < ticks_ && n < sent_.size(); ++k, ++n) {
                const std::int64_t deadline = anchor_deadline_ + pit_counts_ns((k - anchor_tick_) * divisor_counts(divisor_));
                sent_[n] = done - deadline;
                wake_[n] = woke_ - deadline;
            }
            count_.store(n, std::memory_order_release);
        }
        wake_ticks_ = 0;
        probed_ = anchor_pending_ = false;
    }

    std::vector<std::int64_t> sent() const { return sorted(sent_); }
    std::vector<std::int64_t> wake() const { return sorted(wake_); }
    std::uint64_t wakeups() const { return wakeups_; }
    std::uint64_t unprobed_ticks() const { return unprobed_ticks_; }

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
    // Timer thread only.
    std::uint64_t ticks_ = 0;          // play ticks since armed
    std::uint64_t wake_ticks_ = 0;     // of them, run by the current wake-up
    bool probed_ = false;              // the current wake-up was probed
    bool anchor_pending_ = false;      // its first tick is the probed deadline's
    bool anchored_ = false;
    std::uint64_t anchor_tick_ = 0;    // the tick whose deadline is anchor_deadline_
    std::int64_t anchor_deadline_ = 0;
    std::int64_t woke_ = 0;            // the current wake-up
    std::uint64_t wakeups_ = 0, unprobed_ticks_ = 0;
};

// The tick routine's play ticks, to the log.
class TickHooks final : public seq::clock::ClockHooks {
public:
    explicit TickHooks(TickLog& log) : log_(log) {}
    void play_tick(std::int32_t, int) override { log_.tick_ran(); }

private:
    TickLog& log_;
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
    void input_step() override {
        inner_.input_step();
        input_steps_.fetch_add(1, std::memory_order_relaxed);
    }
    void end() override { inner_.end(); }
    bool quiet() const override { return inner_.quiet(); }
    std::uint64_t input_steps() const { return input_steps_.load(std::memory_order_relaxed); }

private:
    seq::clock::TimerTask& inner_;
    TickLog& log_;
    std::atomic<std::uint64_t> input_steps_{0};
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

// The log device (or KOLM_BENCH_MIDI's) for what goes out, a raw device on a
// pseudo-terminal for what comes in: the engine's output costs what it costs
// in the other cases, and input comes the way a cable's bytes come (the raw
// device's reader thread, the port's ring, the timer's wake).
class InputBeside final : public platform::midi::MidiDevice {
public:
    InputBeside(std::unique_ptr<platform::midi::MidiDevice> out, std::unique_ptr<platform::midi::MidiDevice> in)
        : MidiDevice(out->backend(), out->name()), out_(std::move(out)), in_(std::move(in)) {}
    bool write(const std::uint8_t* bytes, std::size_t count) override { return out_->write(bytes, count); }
    bool start_input(platform::midi::InputSink& sink) override { return in_->start_input(sink); }
    void stop_input() override { in_->stop_input(); }
    bool has_input() const override { return true; }
    void set_position_source(platform::midi::PositionSource source) override {
        out_->set_position_source(std::move(source));
    }
    std::string describe() const override { return out_->describe() + ", input " + in_->describe(); }

private:
    std::unique_ptr<platform::midi::MidiDevice> out_, in_;
};

// A keyboard that never stops: note-on, note-off (velocity 0) pairs, each a
// whole 3-byte message, into a pseudo-terminal on an absolute schedule of one
// message per DIN byte time x 3 (0.96 ms), `per_slot` messages at a time.
// A sleeping thread: the flood costs the machine what the input costs, not a
// spinning core.
class InputFlood {
public:
    explicit InputFlood(int per_slot) : per_slot_(per_slot) {
        char name[256];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~InputFlood() {
        stop();
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    const std::string& path() const { return path_; }

    void start() {
        thread_ = std::thread([this] {
            constexpr std::int64_t SLOT_NS = 960'000;  // 3 bytes at 31250 baud
            std::int64_t next = monotonic_ns();
            std::vector<std::uint8_t> bytes;
            while (!stop_.load(std::memory_order_relaxed)) {
                bytes.clear();
                for (int i = 0; i < per_slot_; ++i, ++sent_) {
                    bytes.insert(bytes.end(), {0x90, static_cast<std::uint8_t>(36 + (sent_ / 2) % 48),
                                               static_cast<std::uint8_t>(sent_ % 2 ? 0 : 100)});
                }
                const ssize_t n = ::write(master_, bytes.data(), bytes.size());
                if (n > 0) bytes_ += static_cast<std::uint64_t>(n);
                next += SLOT_NS;
                const timespec at{static_cast<time_t>(next / 1'000'000'000), static_cast<long>(next % 1'000'000'000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            }
        });
    }
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    std::uint64_t bytes() const { return bytes_; }  // once stopped

private:
    int per_slot_;
    int master_ = -1, slave_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint64_t sent_ = 0, bytes_ = 0;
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
    TickHooks tick_hooks;
    seq::clock::SimulationHooks simulation{port, &tick_hooks};
    seq::engine::EngineHooks hooks{rt, &simulation};
    MeasuredTask task;
    seq::clock::Clock clock{*timer, song->state, hooks};
    bool started = false;

    PassRig(std::unique_ptr<platform::midi::MidiDevice> device, TickLog& log)
        : port(std::move(device)), tick_hooks(log), task(rt.playback, log) {
        // Before the timer thread starts: the probe is then set for its life.
        platform::clock::set_lateness_probe(*timer, &TickLog::probe, &log);
        port.set_stamp_source(seq::clock::song_stamp_source(song->state));
        port.set_input_wake(&platform::clock::wake_timer, timer.get());  // as the bring-up wires it
        started = port.port_start();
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

// flood: input messages per 0.96 ms (1: a DIN cable's full rate), 0 for none.
void lateness(benchmark::State& state, bool loaded, int flood) {
    const int seconds = run_seconds(flood > 0 ? 15 : 30);
    const std::uint32_t divisor = seq::clock::tempo_rate(PASS_TEMPO).divisor;
    for (auto _ : state) {
        MidiOut midi;
        if (!midi.device) {
            state.SkipWithError(midi.error.c_str());
            return;
        }
        std::unique_ptr<InputFlood> input;
        if (flood > 0) {
            input = std::make_unique<InputFlood>(flood);
            std::string error;
            auto in = platform::midi::open_midi_device("raw:" + input->path(), error);
            if (!in) {
                state.SkipWithError(("no input device: " + error).c_str());
                return;
            }
            midi.device = std::make_unique<InputBeside>(std::move(midi.device), std::move(in));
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
        std::uint64_t input_steps = 0;
        bool overflowed = false;
        {
            PassRig rig(std::move(midi.device), log);
            if (!rig.started) {
                state.SkipWithError("the MIDI port did not start");
                return;
            }
            if (input) input->start();
            beats = rig.play(log, seconds);
            if (input) input->stop();
            stats = platform::clock::timer_stats(*rig.timer);
            input_steps = rig.task.input_steps();
            overflowed = rig.port.overflowed();
        }
        stop_busy.store(true);
        if (busy.joinable()) busy.join();

        const std::vector<std::int64_t> sent = log.sent(), wake = log.wake();
        state.counters["ticks"] = static_cast<double>(sent.size());
        state.counters["wakeups"] = static_cast<double>(log.wakeups());
        state.counters["unprobed_ticks"] = static_cast<double>(log.unprobed_ticks());
        state.counters["beats"] = beats;
        if (!midi.log_path.empty()) state.counters["midi_messages"] = midi.logged_messages();
        if (input) {
            state.counters["input_bytes"] = static_cast<double>(input->bytes());
            state.counters["input_steps"] = static_cast<double>(input_steps);
            state.counters["input_overflow"] = overflowed ? 1 : 0;
        }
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

void BM_PassTickLateness(benchmark::State& state) { lateness(state, false, 0); }
void BM_PassTickLatenessBusyCore(benchmark::State& state) { lateness(state, true, 0); }
// Input beside the pass: a DIN cable's full rate (arg 1), ten times that (arg 10).
void BM_PassTickLatenessInputFlood(benchmark::State& state) {
    lateness(state, false, static_cast<int>(state.range(0)));
}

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
BENCHMARK(BM_PassTickLatenessInputFlood)->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleClockCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
