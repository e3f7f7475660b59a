// JACK playback: the server's process callback renders each cycle's block,
// the stream kept on JACK's frame clock (cycle_clock.h).
#include "platform/libs/jack_library.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/audio/cycle_clock.h"
#include "platform/clock/time_base.h"

namespace platform::audio {

using platform::libs::jack;
namespace {

constexpr std::size_t MAX_CHUNK = 4096;  // frames rendered at once; longer cycles take several

void quiet_jack(const char*) {}

class JackSink final : public AudioSink {
public:
    ~JackSink() override {
        stop();
        if (client_) jack().jack_client_close(client_);
    }

    std::string open() {
        jack().jack_set_error_function(&quiet_jack);
        jack().jack_set_info_function(&quiet_jack);
        jack_status_t status{};
        client_ = jack().jack_client_open("KOLM-FM", JackNoStartServer, &status);
        if (!client_) return "Cannot connect to the JACK server for audio";
        left_ = jack().jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack().jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!left_ || !right_) return "Cannot create JACK audio ports";
        rate_ = static_cast<int>(jack().jack_get_sample_rate(client_));
        block_.resize(2 * MAX_CHUNK);
        return {};
    }

    int rate() const override { return rate_; }

    std::string start(OplRenderer& renderer) override {
        renderer_ = &renderer;
        jack().jack_set_process_callback(client_, &JackSink::process, this);
        jack().jack_set_freewheel_callback(client_, &JackSink::freewheel, this);
        if (jack().jack_activate(client_) != 0) return "Cannot activate the JACK audio client";
        active_ = true;
        connect_to_speakers();
        return {};
    }

    void stop() override {
        if (active_) jack().jack_deactivate(client_);
        active_ = false;
    }

    // A write sounds one cycle plus SAFETY_US after its stamp at our port, and
    // JACK's declared playback latency after that at the speakers.
    double latency_ms() const override {
        jack_nframes_t period = client_ ? jack().jack_get_buffer_size(client_) : 0;
        jack_latency_range_t range{0, 0};
        if (left_) jack().jack_port_get_latency_range(left_, JackPlaybackLatency, &range);
        return block_latency_ms(period, range.max, rate_);
    }

private:
    void connect_to_speakers() {
        const char** ports = jack().jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        if (!ports) return;
        if (ports[0]) jack().jack_connect(client_, jack().jack_port_name(left_), ports[0]);
        if (ports[0] && ports[1]) jack().jack_connect(client_, jack().jack_port_name(right_), ports[1]);
        jack().jack_free(ports);
    }

    static int process(jack_nframes_t n, void* arg) {
        static_cast<JackSink*>(arg)->cycle(n);
        return 0;
    }

    static void freewheel(int starting, void* arg) {
        static_cast<JackSink*>(arg)->freewheeling_.store(starting != 0, std::memory_order_release);
    }

    // JACK's clock minus the time base's, from two reads of ours around one of
    // JACK's; a reading the scheduler broke into keeps the last one.
    void follow_clock_offset() {
        const std::uint64_t a = platform::clock::now_us();
        const jack_time_t j = jack().jack_get_time();
        const std::uint64_t b = platform::clock::now_us();
        if (b - a > 10 && have_offset_) return;
        offset_us_ = static_cast<std::int64_t>(j) - static_cast<std::int64_t>(a + (b - a) / 2);
        have_offset_ = true;
    }

    // Places the stream on JACK's frame clock (see cycle_clock.h). Freewheeling
    // (or without the server's cycle times) there is no clock to follow: the
    // block then takes what was written up to shortly before now.
    void place_block(OplRenderer& r, jack_nframes_t n) {
        jack_nframes_t first = 0;
        jack_time_t start = 0, next = 0;
        float period_us = 0;
        const std::int64_t block_us = static_cast<std::int64_t>(n) * 1000000 / rate_;
        if (freewheeling_.load(std::memory_order_acquire) ||
            jack().jack_get_cycle_times(client_, &first, &start, &next, &period_us) != 0) {
            const std::uint64_t now = platform::clock::now_us();
            r.reanchor(now > SAFETY_US ? now - SAFETY_US : 0, n);
            clock_.forget();
            return;
        }
        follow_clock_offset();
        const CycleClock::Cycle cycle{first, static_cast<std::int64_t>(start) - offset_us_, n};
        const auto stream_start = static_cast<std::int64_t>(r.time_of_frame(r.frames()));
        if (auto at = clock_.place(cycle, stream_start, block_us + static_cast<std::int64_t>(SAFETY_US)))
            r.reanchor(static_cast<std::uint64_t>(std::max<std::int64_t>(*at + block_us, 0)), n);
    }

    void cycle(jack_nframes_t n) {
        OplRenderer& r = *renderer_;
        place_block(r, n);
        auto* l = static_cast<float*>(jack().jack_port_get_buffer(left_, n));
        auto* rt = static_cast<float*>(jack().jack_port_get_buffer(right_, n));
        for (jack_nframes_t done = 0; done < n;) {
            std::size_t chunk = std::min<std::size_t>(MAX_CHUNK, n - done);
            r.render(block_.data(), chunk);
            for (std::size_t i = 0; i < chunk; ++i) {
                l[done + i] = block_[2 * i] / 32768.0f;
                rt[done + i] = block_[2 * i + 1] / 32768.0f;
            }
            done += static_cast<jack_nframes_t>(chunk);
        }
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    OplRenderer* renderer_ = nullptr;
    std::vector<std::int16_t> block_;
    int rate_ = 48000;
    bool active_ = false;
    std::atomic<bool> freewheeling_{false};
    CycleClock clock_;                // the audio thread's, like the two below
    std::int64_t offset_us_ = 0;
    bool have_offset_ = false;
};

}  // namespace

std::unique_ptr<AudioSink> open_jack_sink(std::string& error) {
    if (!platform::libs::jack_library(error)) return nullptr;
    auto sink = std::make_unique<JackSink>();
    error = sink->open();
    if (!error.empty()) return nullptr;
    return sink;
}

}  // namespace platform::audio
