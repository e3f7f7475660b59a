// FM note-to-sound latency through JACK, measured end to end.
//
// A private JACK server (dummy driver, 48 kHz, the period given as the
// argument) runs kol's audio output as kol opens it (KOLMAUDIO=jack, the
// default core) and a recording client connected to its left port. Notes go
// the real way: FmDriver::fm_message -> EmulatedChip's stamped writes -> the
// audio callback. For each note the recorder finds the first sample of sound;
// it leaves JACK at that sample's frame time plus the playback latency JACK
// declares for kol's port (what a sound card would add; JACK2 in its default
// asynchronous mode declares two periods), and the latency is
// that moment minus the send time, both on JACK's clock (jack_get_time).
// Between notes the output falls silent and the next send waits a random part
// of a few periods, so the sends fall at every phase of the period.
//
// Counters: min/median/max over the notes; "onset_ms" is the part that is the
// instrument itself (write to first audible sample, rendered offline),
// "playback_frames" JACK's declared playback latency, "computed_ms" the
// figure the output reports from its buffer settings.
#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/jack_server.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/offline_renderer.h"
#include "platform/clock/time_base.h"
#include "shared/fm/fm_driver.h"

namespace {

using namespace std::chrono_literals;

constexpr int NOTES = 50;
constexpr std::uint8_t KEY = 60, VELOCITY = 127;
// |sample| from 64 LSB (-54 dBFS) on counts as sound: a released voice keeps a
// floor of about 2 LSB (the chip's output at full attenuation), and the notes
// go round all nine voices.
constexpr int SOUND_LSB = 64;
constexpr float SOUND_LEVEL = (SOUND_LSB - 0.5f) / 32768.0f;
constexpr auto QUIET_BEFORE_NOTE = 100ms;             // silence the recorder must see before a send
constexpr auto WAIT_LIMIT = 3s;

// The driver as kol brings it up: card present, the default card type and mixer volumes.
void bring_up(shared::fm::FmDriver& fm) {
    fm.fm_init(true, 4);
    fm.set_mixer(5, 5);
}

std::uint64_t frozen_clock() { return 0; }

// Frames from a note-on's write to its first sample of sound, with nothing else in the way.
int instrument_onset_frames() {
    platform::clock::set_time_source(&frozen_clock);
    platform::audio::OfflineRenderer renderer;
    shared::fm::FmDriver fm(renderer.chip(), &renderer.controls());
    bring_up(fm);
    fm.fm_message(0x90, KEY, VELOCITY);
    std::vector<std::int16_t> out = renderer.render(4800);
    platform::clock::set_time_source(nullptr);
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
        if (std::abs(out[2 * f]) >= SOUND_LSB) return static_cast<int>(f);
    }
    return -1;
}

// A JACK client that listens to kol's left output: in each cycle it looks for
// the first sample of sound while armed, and counts silent cycles.
class Recorder {
public:
    ~Recorder() {
        if (client_) jack_client_close(client_);
    }

    std::string open(const char* source_port) {
        jack_status_t status{};
        client_ = jack_client_open("kolm-latency-recorder", JackNoStartServer, &status);
        if (!client_) return "cannot open the recording client";
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!in_) return "cannot register the recording port";
        rate_ = jack_get_sample_rate(client_);
        jack_set_process_callback(client_, &Recorder::process_entry, this);
        if (jack_activate(client_) != 0) return "cannot activate the recording client";
        if (jack_connect(client_, source_port, jack_port_name(in_)) != 0)
            return std::string("cannot connect ") + source_port;
        source_ = jack_port_by_name(client_, source_port);
        return {};
    }

    double rate() const { return rate_; }
    jack_nframes_t period() const { return jack_get_buffer_size(client_); }
    // What JACK says lies between kol's port and the speakers.
    jack_nframes_t playback_latency() const {
        jack_latency_range_t range{0, 0};
        if (source_) jack_port_get_latency_range(source_, JackPlaybackLatency, &range);
        return range.max;
    }

    void arm(jack_nframes_t playback_frames) {
        playback_frames_ = playback_frames;
        found_.store(false, std::memory_order_relaxed);
        armed_.store(true, std::memory_order_release);
    }
    bool found() const { return found_.load(std::memory_order_acquire); }
    jack_time_t sound_us() const { return sound_us_; }  // valid once found()
    std::uint64_t silent_cycles() const { return silent_cycles_.load(std::memory_order_acquire); }

private:
    static int process_entry(jack_nframes_t n, void* self) {
        static_cast<Recorder*>(self)->process(n);
        return 0;
    }

    void process(jack_nframes_t n) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(in_, n));
        jack_nframes_t first = n;
        for (jack_nframes_t i = 0; i < n; ++i) {
            if (std::fabs(in[i]) >= SOUND_LEVEL) {
                first = i;
                break;
            }
        }
        if (first == n) {
            silent_cycles_.fetch_add(1, std::memory_order_release);
            return;
        }
        silent_cycles_.store(0, std::memory_order_release);
        if (!armed_.load(std::memory_order_acquire)) return;
        const jack_nframes_t frame = jack_last_frame_time(client_) + first + playback_frames_;
        sound_us_ = jack_frames_to_time(client_, frame);
        armed_.store(false, std::memory_order_relaxed);
        found_.store(true, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* source_ = nullptr;
    double rate_ = 48000;
    jack_nframes_t playback_frames_ = 0;
    std::atomic<bool> armed_{false};
    std::atomic<bool> found_{false};
    std::atomic<std::uint64_t> silent_cycles_{0};
    jack_time_t sound_us_ = 0;
};

template <typename Done>
bool wait_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

void BM_FmLatencyJack(benchmark::State& state) {
    const auto period = static_cast<unsigned>(state.range(0));
    kolm_test::JackServer jack(period);
    std::string why;
    if (!jack.start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    platform::env::Environment env;
    env.audio = "jack";
    auto audio = platform::audio::AudioSystem::from_environment(env);
    if (!audio->sound()) {
        state.SkipWithError(audio->errors().empty() ? "no sound" : audio->errors()[0].c_str());
        return;
    }
    shared::fm::FmDriver fm(audio->chip(), &audio->mixer());
    bring_up(fm);
    Recorder recorder;
    why = recorder.open("KOLM-FM:left");
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::this_thread::sleep_for(200ms);  // connections and latencies settle
    const jack_nframes_t playback = recorder.playback_latency();
    const double period_us = 1e6 * recorder.period() / recorder.rate();
    const auto quiet_cycles = static_cast<std::uint64_t>(
        std::ceil(std::chrono::duration<double, std::micro>(QUIET_BEFORE_NOTE).count() / period_us));

    std::mt19937 random(1234);
    std::uniform_int_distribution<int> phase_us(0, static_cast<int>(4 * period_us));
    std::vector<double> latencies_ms;
    for (auto _ : state) {
        latencies_ms.clear();
        for (int note = 0; note < NOTES; ++note) {
            if (!wait_until([&] { return recorder.silent_cycles() >= quiet_cycles; })) {
                state.SkipWithError("the output did not fall silent between notes");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(phase_us(random)));
            recorder.arm(playback);
            const jack_time_t sent_us = jack_get_time();
            fm.fm_message(0x90, KEY, VELOCITY);
            if (!wait_until([&] { return recorder.found(); })) {
                state.SkipWithError("a note was never heard");
                return;
            }
            latencies_ms.push_back(static_cast<double>(static_cast<std::int64_t>(recorder.sound_us() - sent_us)) / 1000.0);
            fm.fm_message(0x80, KEY, 0);
        }
    }
    std::sort(latencies_ms.begin(), latencies_ms.end());
    state.counters["min_ms"] = latencies_ms.front();
    state.counters["median_ms"] = latencies_ms[latencies_ms.size() / 2];
    state.counters["max_ms"] = latencies_ms.back();
    state.counters["onset_ms"] = 1000.0 * instrument_onset_frames() / recorder.rate();
    state.counters["playback_frames"] = playback;
    state.counters["computed_ms"] = audio->latency_ms();
    fm.all_off();
}
BENCHMARK(BM_FmLatencyJack)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
