#include "platform/audio/opl_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

constexpr double SPEAKER_AMPLITUDE = 6000.0;  // well under full scale, like the real thing beside the music

std::int16_t saturate(double v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

void OutputControls::speaker_change(std::uint32_t divisor) {
    const std::size_t head = speaker_head_.load(std::memory_order_relaxed);
    if (head - speaker_tail_.load(std::memory_order_acquire) < SPEAKER_QUEUE) {
        speaker_ring_[head % SPEAKER_QUEUE] = {platform::clock::now_us(), divisor};
        speaker_head_.store(head + 1, std::memory_order_release);
    }
    speaker_.store(divisor, std::memory_order_release);
}

double OutputControls::level_gain(int level) {
    if (level <= 0) return 0.0;
    return std::pow(10.0, -3.0 * (7 - std::min(level, 7)) / 20.0);
}

OplRenderer::OplRenderer(OplCoreKind kind, int sample_rate, WriteSource& source, OutputControls& controls)
    : core_(make_opl_core(kind, sample_rate)), source_(source), controls_(controls), rate_(sample_rate) {}

std::uint64_t OplRenderer::time_of_frame(std::uint64_t frame) const {
    return anchor_us_ + frame * 1000000 / static_cast<std::uint64_t>(rate_);
}

std::uint64_t OplRenderer::frame_of_time(std::uint64_t t_us) const {
    if (t_us <= anchor_us_) return 0;
    return (t_us - anchor_us_) * static_cast<std::uint64_t>(rate_) / 1000000;
}

void OplRenderer::reanchor(std::uint64_t next_block_end_us, std::size_t n) {
    std::uint64_t span = (frames_ + n) * 1000000 / static_cast<std::uint64_t>(rate_);
    anchor_us_ = next_block_end_us > span ? next_block_end_us - span : 0;
}

void OplRenderer::render(std::int16_t* out, std::size_t n) {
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
    const double gain = OutputControls::level_gain(controls_.master_level()) *
                        OutputControls::level_gain(controls_.fm_level());
    const std::uint64_t first = frames_ - n;
    // No change waiting: the speaker is as it was last set (also after a
    // queue that overflowed).
    if (!controls_.speaker_front()) speaker_divisor_ = controls_.speaker_divisor();
    for (std::size_t i = 0; i < n; ++i) {
        // Changes take effect at their sample; a late one at the block's start.
        while (const OutputControls::SpeakerChange* c = controls_.speaker_front()) {
            if (frame_of_time(c->time_us) > first + i) break;
            speaker_divisor_ = c->divisor;
            controls_.speaker_pop();
        }
        const double hz = speaker_divisor_ ? PIT_HZ / speaker_divisor_ : 0.0;
        double s = 0.0;
        // A tone above half the sample rate is out of hearing anyway; it would only alias.
        if (hz > 0.0 && hz < rate_ / 2.0) {
            s = speaker_phase_ < 0.5 ? SPEAKER_AMPLITUDE : -SPEAKER_AMPLITUDE;
            speaker_phase_ += hz / rate_;
            if (speaker_phase_ >= 1.0) speaker_phase_ -= 1.0;
        }
        out[2 * i] = saturate(out[2 * i] * gain + s);
        out[2 * i + 1] = saturate(out[2 * i + 1] * gain + s);
    }
}

}  // namespace platform::audio
