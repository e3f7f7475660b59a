// ALSA playback: blocking writes of small periods on the audio thread.
#include "platform/libs/alsa_library.h"

#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/clock/time_base.h"

namespace platform::audio {

using platform::libs::alsa;
namespace {

// These are only requests; open() stores what the device grants.
constexpr unsigned WANT_RATE = ALSA_RATE;
constexpr snd_pcm_uframes_t WANT_PERIOD = ALSA_PERIOD_FRAMES;
constexpr unsigned WANT_PERIODS = ALSA_PERIODS;
constexpr snd_pcm_uframes_t PREFILL_PERIODS = ALSA_PREFILL_PERIODS;

// ALSA's library prints its complaints to stderr, under the full-screen display;
// the caller shows the one error we return instead.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

// open() has to succeed before run() starts: it sets the handle, rate and sizes that run() works
// with.
class AlsaSink final : public ThreadedSink {
public:
    ~AlsaSink() override {
        // The audio thread must be done with pcm_ before the handle is closed; the base destructor
        // would come too late for that.
        stop();
        if (pcm_) alsa().snd_pcm_close(pcm_);
    }

    std::string open(const std::string& name) {
        alsa().snd_lib_error_set_handler(&quiet_alsa);
        int err = alsa().snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
        if (err < 0) {
            // Keeps the destructor from closing a handle that was never opened.
            pcm_ = nullptr;
            return "Cannot open ALSA audio device \"" + name + "\": " + alsa().snd_strerror(err);
        }
        snd_pcm_hw_params_t* hw;
        KOLM_ALSA_ALLOCA(snd_pcm_hw_params, &hw);
        alsa().snd_pcm_hw_params_any(pcm_, hw);
        unsigned rate = WANT_RATE;
        snd_pcm_uframes_t period = WANT_PERIOD, buffer = WANT_PERIOD * WANT_PERIODS;
        // The "near" calls write the value they settle on back into rate, period and buffer. The
        // chain ends at the first failure, with its code in err; pcm_ then stays open until the
        // destructor closes it.
        if ((err = alsa().snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
            (err = alsa().snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16)) < 0 ||
            (err = alsa().snd_pcm_hw_params_set_channels(pcm_, hw, 2)) < 0 ||
            (err = alsa().snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr)) < 0 ||
            (err = alsa().snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr)) < 0 ||
            (err = alsa().snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer)) < 0 ||
            (err = alsa().snd_pcm_hw_params(pcm_, hw)) < 0)
            return "Cannot set up ALSA audio device \"" + name + "\": " + alsa().snd_strerror(err);
        // Read back once the whole configuration is installed, because the device may have granted
        // other sizes than those asked for.
        alsa().snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
        alsa().snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        rate_ = static_cast<int>(rate);
        period_ = period;
        buffer_ = buffer;
        snd_pcm_sw_params_t* sw;
        KOLM_ALSA_ALLOCA(snd_pcm_sw_params, &sw);
        alsa().snd_pcm_sw_params_current(pcm_, sw);
        // Playback starts by itself once this many frames are queued, which is what
        // write_silence() puts in.
        alsa().snd_pcm_sw_params_set_start_threshold(pcm_, sw, prefill());
        alsa().snd_pcm_sw_params(pcm_, sw);
        return {};
    }

    int rate() const override { return rate_; }

    double latency_ms() const override { return block_latency_ms(period_, prefill(), rate_); }

private:
    // Capped at the buffer size: a start threshold above it could never be reached by filling the
    // buffer.
    snd_pcm_uframes_t prefill() const { return std::min(buffer_, period_ * PREFILL_PERIODS); }

    // Silence ahead of the first block, so the device never waits for us.
    bool write_silence() {
        std::vector<std::int16_t> zero(2 * prefill(), 0);
        return write_frames(zero.data(), prefill());
    }

    bool write_frames(const std::int16_t* data, snd_pcm_uframes_t n) {
        while (n > 0) {
            snd_pcm_sframes_t done = alsa().snd_pcm_writei(pcm_, data, n);
            if (done == -EAGAIN) continue;
            if (done < 0) {
                // An underrun (or a suspend) is mended by restarting with fresh silence.
                if (alsa().snd_pcm_recover(pcm_, static_cast<int>(done), 1) < 0) return false;
                // The recovered stream is empty and has to reach the start threshold again. The
                // unwritten rest of the block is still in data and n, so the loop offers it again
                // after the silence.
                std::vector<std::int16_t> zero(2 * prefill(), 0);
                alsa().snd_pcm_writei(pcm_, zero.data(), prefill());
                continue;
            }
            // A write may take only part of the block: with n = 256 and done = 100, data moves on
            // 200 samples (two per frame) and 156 frames remain.
            data += 2 * done;
            n -= static_cast<snd_pcm_uframes_t>(done);
        }
        return true;
    }

    void run(OplRenderer& renderer) override {
        raise_audio_priority();
        std::vector<std::int16_t> block(2 * period_);
        // Whole microseconds, rounded down: 256 frames at 48000 Hz would give 5333.
        const std::uint64_t period_us = period_ * 1000000 / static_cast<std::uint64_t>(rate_);
        renderer.anchor(platform::clock::now_us());
        if (!write_silence()) return;
        while (running()) {
            // Waits until the block's whole span of time has passed, plus SAFETY_US, so that
            // writes stamped within it are queued before render() needs them.
            sleep_until_us(renderer.time_of_frame(renderer.frames() + period_) + SAFETY_US);
            renderer.render(block.data(), period_);
            if (!write_frames(block.data(), period_)) return;  // the device is gone: sound stops, the program goes on
            // The device's clock runs a little faster than ours: give it a period more.
            snd_pcm_sframes_t delay = 0;
            // delay counts the frames still to be played. With a period of 256, 255 left shifts
            // the schedule and 256 does not; a failed query leaves it alone.
            if (alsa().snd_pcm_delay(pcm_, &delay) == 0 && delay < static_cast<snd_pcm_sframes_t>(period_))
                renderer.reanchor(renderer.time_of_frame(renderer.frames() + period_) - period_us, period_);
        }
        alsa().snd_pcm_drop(pcm_);  // the last few milliseconds are not worth a wait on a stalled device
    }

    snd_pcm_t* pcm_ = nullptr;
    int rate_ = static_cast<int>(WANT_RATE);
    snd_pcm_uframes_t period_ = WANT_PERIOD;
    snd_pcm_uframes_t buffer_ = WANT_PERIOD * WANT_PERIODS;
};

}  // namespace

std::unique_ptr<AudioSink> open_alsa_sink(const std::string& pcm, std::string& error) {
    if (!platform::libs::alsa_library(error)) return nullptr;
    auto sink = std::make_unique<AlsaSink>();
    // An empty string means success. On failure the sink is destroyed on return, which closes a
    // handle open() left behind.
    error = sink->open(pcm);
    if (!error.empty()) return nullptr;
    return sink;
}

}  // namespace platform::audio
