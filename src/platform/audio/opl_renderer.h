#pragma once
// Turns stamped register writes into samples, each write at its own sample.
//
// The stream's frame 0 is the time base's moment anchor_us; frame f is the
// moment anchor_us + f / rate. A block of n frames takes every pending write
// stamped before the block's end and applies it at the frame its stamp falls
// on (a write stamped before the block started, i.e. late, at the block's
// first frame), so a note starts on time to the sample, not to the period.
// Then the mixer's gains scale the FM and the PC speaker's square wave is
// added, switched on and off at the samples its stamped changes fall on.
//
// Output level: brought to a common level (OplCore::level), one voice at full
// level swings over 1/8 of full scale, so FM_OUTPUT_GAIN (+18 dB) takes it up
// to full scale with both mixer volumes at 7; at the default 5 and 5 a song
// peaks around -6 dBFS.
// Louder sums (several voices at full level, the speaker on top) are bent
// softly into full scale by output_limit, never wrapped.
//
// Single-threaded: the audio thread or an offline renderer owns it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/opl_core.h"
#include "platform/audio/output_controls.h"
#include "platform/audio/write_queue.h"

namespace platform::audio {

inline constexpr float FM_OUTPUT_GAIN = 8.0f;  // +18 dB, see above

// Linear up to the knee (3/4 of full scale, -2.5 dBFS), then a curve that
// leaves it with the same slope and approaches full scale without reaching
// past it: u / (1 + u), cheap enough for every sample of a loud block.
inline float output_limit(float x) {
    constexpr float FULL = 32767.0f, KNEE = 0.75f * FULL, ROOM = FULL - KNEE;
    const float a = std::fabs(x);
    if (a <= KNEE) return x;
    const float u = (a - KNEE) / ROOM;
    return std::copysign(KNEE + ROOM * (u / (1.0f + u)), x);
}

// Where a renderer takes its writes from, oldest first.
class WriteSource {
public:
    virtual ~WriteSource() = default;
    virtual const StampedWrite* front() = 0;
    virtual void pop() = 0;
};

class QueueSource final : public WriteSource {
public:
    explicit QueueSource(WriteQueue& queue) : queue_(queue) {}
    const StampedWrite* front() override { return queue_.front(); }
    void pop() override { queue_.pop(); }

private:
    WriteQueue& queue_;
};

class OplRenderer;

// Sound mixed in beside the FM under the master volume (the built-in General
// MIDI synthesizer). add() sums n stereo frames, the first of which is the
// renderer's frame first_frame, into stereo (2 * n floats at the scale of
// 16-bit samples); timing maps stamps to frames. Called by the renderer's
// thread, once per block, with n at most MAX_LAYER_FRAMES.
class MusicLayer {
public:
    virtual ~MusicLayer() = default;
    virtual void add(float* stereo, std::size_t n, std::uint64_t first_frame, const OplRenderer& timing) = 0;
};
inline constexpr std::size_t MAX_LAYER_FRAMES = 4096;

class OplRenderer {
public:
    OplRenderer(OplCoreKind kind, int sample_rate, WriteSource& source, OutputControls& controls);

    int rate() const { return rate_; }
    std::uint64_t frames() const { return frames_; }

    void anchor(std::uint64_t t0_us) { anchor_us_ = static_cast<std::int64_t>(t0_us); }
    // The moment at which frame `frame` sounds (0 for frames before the time base began).
    std::uint64_t time_of_frame(std::uint64_t frame) const;
    // The frame a moment falls on (0 before the anchor).
    std::uint64_t frame_of_time(std::uint64_t t_us) const;
    // Shift the stream's time so the next block of n frames ends at end_us
    // (the audio device's clock drifts against the time base).
    void reanchor(std::uint64_t next_block_end_us, std::size_t n);

    // Renders the next n stereo frames into out (2 * n samples).
    void render(std::int16_t* out, std::size_t n);

    // Sound to mix in beside the FM; set before rendering starts, null for none.
    void set_layer(MusicLayer* layer);

private:
    void render_block(std::int16_t* out, std::size_t n);
    void mix(std::int16_t* out, std::size_t n);

    std::unique_ptr<OplCore> core_;
    WriteSource& source_;
    OutputControls& controls_;  // read, and its speaker queue consumed
    int rate_;
    std::int64_t anchor_us_ = 0;  // may lie before the time base's zero: a stream that began with it
    std::uint64_t frames_ = 0;
    double speaker_phase_ = 0.0;  // 0..1 within the square wave's period
    std::uint32_t speaker_divisor_ = 0;  // the speaker as this stream has reached it, 0 off
    MusicLayer* layer_ = nullptr;
    std::vector<float> layer_buffer_;  // 2 * MAX_LAYER_FRAMES, allocated once by set_layer
};

}  // namespace platform::audio
