#include "platform/audio/opl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

constexpr float SPEAKER_AMPLITUDE = 6000.0f;  // well under full scale, like the real thing beside the music

std::int16_t to_sample(float v) { return static_cast<std::int16_t>(output_limit(v)); }

}  // namespace

void OutputControls::speaker_change(std::uint32_t divisor) {
    const std::size_t head = speaker_head_.load(std::memory_order_relaxed);
    // Head and tail only count up, so their difference is the number of changes waiting. When the
    // ring is full the change skips the queue but still reaches speaker_ below.
    if (head - speaker_tail_.load(std::memory_order_acquire) < SPEAKER_QUEUE) {
        speaker_ring_[head % SPEAKER_QUEUE] = {platform::clock::now_us(), divisor};
        // The slot is filled before this release store, so a renderer that sees the new head also
        // sees a complete change.
        speaker_head_.store(head + 1, std::memory_order_release);
    }
    speaker_.store(divisor, std::memory_order_release);
}

double OutputControls::level_gain(int level) {
    // Worked out once: the renderer asks for it every block.
    static const std::array<double, 8> gains = [] {
        std::array<double, 8> g{};
        // Level 6 gives about 0.71 and level 5 about 0.5; g[0] keeps its zero, which is the mute.
        for (int l = 1; l < 8; ++l) g[static_cast<std::size_t>(l)] = std::pow(10.0, -3.0 * (7 - l) / 20.0);
        return g;
    }();
    return gains[static_cast<std::size_t>(std::clamp(level, 0, 7))];
}

OplRenderer::OplRenderer(OplCoreKind kind, int sample_rate, WriteSource& source, OutputControls& controls)
    : core_(make_opl_core(kind, sample_rate)), source_(source), controls_(controls), rate_(sample_rate) {}

std::uint64_t OplRenderer::time_of_frame(std::uint64_t frame) const {
    // This and frame_of_time both round down, so a round trip can land a frame early: at 48000 Hz
    // with anchor 0, frame 1 is at 20 us, and 20 us falls on frame 0.
    const std::int64_t t = anchor_us_ + static_cast<std::int64_t>(frame * 1000000 / static_cast<std::uint64_t>(rate_));
    return t > 0 ? static_cast<std::uint64_t>(t) : 0;
}

std::uint64_t OplRenderer::frame_of_time(std::uint64_t t_us) const {
    const auto t = static_cast<std::int64_t>(t_us);
    if (t <= anchor_us_) return 0;
    return static_cast<std::uint64_t>(t - anchor_us_) * static_cast<std::uint64_t>(rate_) / 1000000;
}

void OplRenderer::reanchor(std::uint64_t next_block_end_us, std::size_t n) {
    // Moves only the anchor, never the frame count. At 48000 Hz with frames_ 48000 and n 480 the
    // span is 1010000 us, so an end at 1500000 puts the anchor at 490000.
    const auto span = static_cast<std::int64_t>((frames_ + n) * 1000000 / static_cast<std::uint64_t>(rate_));
    anchor_us_ = static_cast<std::int64_t>(next_block_end_us) - span;
}

void OplRenderer::set_layer(MusicLayer* layer) {
    layer_ = layer;
    layer_buffer_.assign(layer ? 2 * MAX_LAYER_FRAMES : 0, 0.0f);
}

void OplRenderer::render(std::int16_t* out, std::size_t n) {
    // A layer renders into a buffer of fixed size: longer requests go in pieces.
    while (layer_ && n > MAX_LAYER_FRAMES) {
        render_block(out, MAX_LAYER_FRAMES);
        out += 2 * MAX_LAYER_FRAMES;
        n -= MAX_LAYER_FRAMES;
    }
    render_block(out, n);
}

void OplRenderer::render_block(std::int16_t* out, std::size_t n) {
    std::size_t pos = 0;
    const std::uint64_t end = frames_ + n;
    while (const StampedWrite* w = source_.front()) {
        std::uint64_t f = frame_of_time(w->time_us);
        if (f >= end) break;
        std::size_t at = f > frames_ ? static_cast<std::size_t>(f - frames_) : 0;
        if (at > pos) {
            core_->generate(out + 2 * pos, at - pos);
            pos = at;
        }
        core_->write(w->reg, w->value);
        source_.pop();
    }
    if (pos < n) core_->generate(out + 2 * pos, n - pos);
    frames_ = end;
    mix(out, n);
}

void OplRenderer::mix(std::int16_t* out, std::size_t n) {
    const auto gain = static_cast<float>(FM_OUTPUT_GAIN * core_->level() *
                                         OutputControls::level_gain(controls_.master_level()) *
                                         OutputControls::level_gain(controls_.fm_level()));
    const std::uint64_t first = frames_ - n;
    // The layer's sound, under the master volume only: it is no FM.
    float* extra = nullptr;
    if (layer_) {
        extra = layer_buffer_.data();
        std::fill(extra, extra + 2 * n, 0.0f);
        layer_->add(extra, n, first, *this);
        const auto master = static_cast<float>(OutputControls::level_gain(controls_.master_level()));
        for (std::size_t j = 0; j < 2 * n; ++j) extra[j] *= master;
    }
    // No change waiting: the speaker is as it was last set (also after a
    // queue that overflowed).
    if (!controls_.speaker_front()) speaker_divisor_ = controls_.speaker_divisor();
    std::size_t i = 0;
    while (i < n) {
        // Changes take effect at their sample; a late one at the block's start.
        // The stretch up to the next change sounds with one speaker setting.
        std::size_t until = n;
        while (const OutputControls::SpeakerChange* c = controls_.speaker_front()) {
            const std::uint64_t f = frame_of_time(c->time_us);
            if (f > first + i) {
                until = static_cast<std::size_t>(std::min<std::uint64_t>(f - first, n));
                break;
            }
            speaker_divisor_ = c->divisor;
            controls_.speaker_pop();
        }
        const double hz = speaker_divisor_ ? PIT_HZ / speaker_divisor_ : 0.0;
        // A tone above half the sample rate is out of hearing anyway; it would only alias.
        if (hz > 0.0 && hz < rate_ / 2.0) {
            const double step = hz / rate_;
            for (; i < until; ++i) {
                const float s = speaker_phase_ < 0.5 ? SPEAKER_AMPLITUDE : -SPEAKER_AMPLITUDE;
                speaker_phase_ += step;
                if (speaker_phase_ >= 1.0) speaker_phase_ -= 1.0;
                const float l = extra ? extra[2 * i] : 0.0f, r = extra ? extra[2 * i + 1] : 0.0f;
                out[2 * i] = to_sample(out[2 * i] * gain + s + l);
                out[2 * i + 1] = to_sample(out[2 * i + 1] * gain + s + r);
            }
        } else {
            for (std::size_t j = 2 * i; j < 2 * until; ++j) out[j] = to_sample(out[j] * gain + (extra ? extra[j] : 0.0f));
            i = until;
        }
    }
}

}  // namespace platform::audio
