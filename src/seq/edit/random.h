#pragma once
// The random generator of the editing commands (humanize, the RND terms of
// the manipulations, the random ranges of the note and event progressions).
//
// A linear congruential generator giving integers 0..32767. The program has
// one instance, in its start-up state, seeded once there from the time of day
// (or KOLMSEED, so that a seeded run repeats exactly on every machine); the
// commands that draw from it are handed it by reference.

#include <cstdint>

namespace seq::edit {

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

private:
    std::uint32_t state_;
};

// The random term of a range R: floor(r * (2R + 1) / 32767) - R for the next
// r. It lies in -R..R.
// Quirk: r = 32767 gives R + 1; every caller clamps its result anyway.
// R <= 0 gives 0 without drawing, so a command without a random range leaves
// the sequence where it was.
inline int random_term(Random& random, int range) {
    if (range <= 0) return 0;
    const std::int64_t r = random.next();
    return static_cast<int>(r * (2 * std::int64_t{range} + 1) / Random::MAX) - range;
}

}  // namespace seq::edit
