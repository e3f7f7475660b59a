#pragma once
// An audio output that pulls blocks from an OplRenderer on a thread of its own
// (ALSA, WAV) or of the sound server (JACK). Internal to the audio system.
//
// Timing contract, the same for every sink: a block is rendered only once the
// moment at its end has passed (plus SAFETY_US), so every write stamped inside
// it has reached the queue; the delay from a write to its sound is then one
// block plus the sink's buffer, the same for every write.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/opl_renderer.h"

namespace platform::audio {

inline constexpr std::uint64_t SAFETY_US = 500;  // time for a stamped write to reach the queue

// What the ALSA output asks for: 128-frame periods (2.7 ms), a buffer of three,
// two of them filled ahead.
inline constexpr unsigned ALSA_RATE = 48000;
inline constexpr unsigned ALSA_PERIOD_FRAMES = 128;
inline constexpr unsigned ALSA_PERIODS = 3;
inline constexpr unsigned ALSA_PREFILL_PERIODS = 2;

// Write-to-sound delay of a sink that renders blocks of `block` frames once
// their time has passed and keeps `queued` frames ahead of the device.
constexpr double block_latency_ms(double block, double queued, double rate) {
    return 1000.0 * (block + queued) / rate + SAFETY_US / 1000.0;
}

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual int rate() const = 0;
    // Starts pulling from renderer (which outlives the sink's running). "" or the error.
    virtual std::string start(OplRenderer& renderer) = 0;
    // Stops and joins; what was rendered is out (a WAV file is complete).
    virtual void stop() = 0;
    // Write-to-sound delay from the negotiated buffer settings, in milliseconds.
    virtual double latency_ms() const = 0;
};

// A sink whose blocks are written by an audio thread of its own (ALSA, WAV).
// start() runs run() on that thread; stop() lowers running() and joins it.
// A derived sink calls stop() in its destructor, before it closes its device.
class ThreadedSink : public AudioSink {
public:
    std::string start(OplRenderer& renderer) final;
    void stop() final;

protected:
    // The audio thread: renders and writes blocks until running() turns false.
    virtual void run(OplRenderer& renderer) = 0;
    bool running() const { return running_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// Each opens its device or file; null with error set when that fails.
std::unique_ptr<AudioSink> open_alsa_sink(const std::string& pcm, std::string& error);
std::unique_ptr<AudioSink> open_jack_sink(std::string& error);
std::unique_ptr<AudioSink> open_wav_sink(const std::string& path, std::string& error);

// Sleeps until the time base reaches t_us (returns at once if it has).
void sleep_until_us(std::uint64_t t_us);
// Asks for real-time scheduling of the calling thread; quietly keeps the normal one.
void raise_audio_priority();

}  // namespace platform::audio
