// JACK playback: the server's process callback renders each cycle's block.
#include <jack/jack.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

constexpr std::size_t MAX_CHUNK = 4096;  // frames rendered at once; longer cycles take several

void quiet_jack(const char*) {}

class JackSink final : public AudioSink {
public:
    ~JackSink() override {
        stop();
        if (client_) jack_client_close(client_);
    }

    std::string open() {
        jack_set_error_function(&quiet_jack);
        jack_set_info_function(&quiet_jack);
        jack_status_t status{};
        client_ = jack_client_open("KOLM-FM", JackNoStartServer, &status);
        if (!client_) return "Cannot connect to the JACK server for audio";
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!left_ || !right_) return "Cannot create JACK audio ports";
        rate_ = static_cast<int>(jack_get_sample_rate(client_));
        block_.resize(2 * MAX_CHUNK);
        return {};
    }

    int rate() const override { return rate_; }

    std::string start(OplRenderer& renderer) override {
        renderer_ = &renderer;
        jack_set_process_callback(client_, &JackSink::process, this);
        if (jack_activate(client_) != 0) return "Cannot activate the JACK audio client";
        active_ = true;
        connect_to_speakers();
        return {};
    }

    void stop() override {
        if (active_) jack_deactivate(client_);
        active_ = false;
    }

    double latency_ms() const override {
        jack_nframes_t period = client_ ? jack_get_buffer_size(client_) : 0;
        jack_latency_range_t range{0, 0};
        if (left_) jack_port_get_latency_range(left_, JackPlaybackLatency, &range);
        return block_latency_ms(period, range.max, rate_);
    }

private:
    void connect_to_speakers() {
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        if (!ports) return;
        if (ports[0]) jack_connect(client_, jack_port_name(left_), ports[0]);
        if (ports[0] && ports[1]) jack_connect(client_, jack_port_name(right_), ports[1]);
        jack_free(ports);
    }

    static int process(jack_nframes_t n, void* arg) {
        static_cast<JackSink*>(arg)->cycle(n);
        return 0;
    }

    // The cycle renders the moments up to shortly before now; the stream's time
    // follows the server's clock, re-anchored when the two drift apart.
    void cycle(jack_nframes_t n) {
        OplRenderer& r = *renderer_;
        std::uint64_t now = platform::clock::now_us();
        std::uint64_t target = now > SAFETY_US ? now - SAFETY_US : 0;
        std::uint64_t end = r.time_of_frame(r.frames() + n);
        std::uint64_t slack = 2ull * n * 1000000 / static_cast<std::uint64_t>(rate_);
        if (end > target + slack || end + slack < target) r.reanchor(target, n);
        auto* l = static_cast<float*>(jack_port_get_buffer(left_, n));
        auto* rt = static_cast<float*>(jack_port_get_buffer(right_, n));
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
};

}  // namespace

std::unique_ptr<AudioSink> open_jack_sink(std::string& error) {
    auto sink = std::make_unique<JackSink>();
    error = sink->open();
    if (!error.empty()) return nullptr;
    return sink;
}

}  // namespace platform::audio
