#pragma once
// Keeps a stream that a sound server pulls in cycles (JACK) on the server's
// own frame clock.
//
// Each cycle the server tells where its block starts: its frame counter and
// its filtered estimate of that moment (free of the jitter of our callback's
// wake-up). A write stamped t belongs at the frame that starts at t + latency,
// latency being one cycle plus SAFETY_US: the block is rendered as its cycle
// starts, so every write stamped up to SAFETY_US before that has reached the
// queue, and all writes sound the same constant delay after their stamps.
//
// The stream keeps its anchoring while the server's frames run on without a
// gap and its clock stays within DRIFT_LIMIT_US of the stream's course; it is
// placed afresh at the start, after a gap in the frame counter (an xrun, a
// restart of the server), when the cycle length changes, and when the clocks
// have drifted further apart. A sound card's crystal (and the dummy driver's
// sleeps) run some tens or hundreds of ppm off the system clock: the stream
// follows in steps of half a sample, and between them frames advance exactly
// with the stamps. So two writes a given number of
// samples apart come out that many samples apart, give or take the one sample
// that the clocks' difference and the rounding may add.

#include <cstdint>
#include <optional>

namespace platform::audio {

class CycleClock {
public:
    // Half a sample at 48 kHz: above the microsecond rounding of the clocks
    // read, far inside SAFETY_US.
    static constexpr std::int64_t DRIFT_LIMIT_US = 10;

    struct Cycle {
        std::uint32_t first_frame;  // the server's frame counter at the cycle's start (wraps)
        std::int64_t start_us;      // that moment, already on the time base
        std::uint32_t frames;       // the cycle's length
    };

    // stream_start_us: where the stream's next frame lies on the time base as
    // anchored now. Returns the moment the next block should start at when the
    // stream must be placed afresh, nothing when its anchoring holds.
    std::optional<std::int64_t> place(const Cycle& c, std::int64_t stream_start_us, std::int64_t latency_us) {
        const std::int64_t want = c.start_us - latency_us;
        const std::int64_t off = stream_start_us - want;
        const bool fresh = !placed_ || c.first_frame != next_frame_ || c.frames != frames_ ||
                           off > DRIFT_LIMIT_US || off < -DRIFT_LIMIT_US;
        placed_ = true;
        next_frame_ = c.first_frame + c.frames;
        frames_ = c.frames;
        if (!fresh) return std::nullopt;
        ++placements_;
        return want;
    }

    // The next cycle places the stream afresh (freewheeling, a lost clock).
    void forget() { placed_ = false; }
    // How often the stream has been placed, the first time included.
    std::uint64_t placements() const { return placements_; }

private:
    bool placed_ = false;
    std::uint32_t next_frame_ = 0;
    std::uint32_t frames_ = 0;
    std::uint64_t placements_ = 0;
};

}  // namespace platform::audio
