#pragma once
// The random generator of the manipulations (humanise, random ranges).
//
// A linear congruential generator giving integers 0..32767, seeded once at
// start-up from the time of day (or KOLMSEED), so a seeded run repeats exactly
// on every machine. One instance lives in the program's start-up state; the
// editing code is handed it by reference.

#include <cstdint>

namespace seq::frame {

class Random {
public:
    static constexpr int MAX = 32767;

    explicit Random(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t s) { state_ = s; }

    // The next integer 0..32767.
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

    // floor(r * (2R + 1) / 32767) - R for the next r: a term in -R..R, and
    // R + 1 only when r is 32767. R <= 0 gives 0 without drawing.
    int term(int range) {
        if (range <= 0) return 0;
        const std::int64_t r = next();
        return static_cast<int>(r * (2 * std::int64_t{range} + 1) / MAX) - range;
    }

private:
    std::uint32_t state_;
};

}  // namespace seq::frame
