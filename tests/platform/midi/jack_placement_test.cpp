#include "platform/midi/jack_placement.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform::midi {
namespace {

// A period of 64 frames; this cycle (number 8) begins at frame 1000.
TEST(JackPlacement, ARecordGoesOutOnePeriodAfterItWasWrittenAndNeverWaitsLonger) {
    constexpr std::uint32_t frames = 64, start = 1000, cycle = 8;
    const struct {
        const char* what;
        std::uint32_t stamp, written_cycle;
        std::optional<std::uint32_t> offset;
    } cases[] = {
        {"written 40 frames into the last cycle: 40 frames into this one", 976, 7, 40},
        {"written as the last cycle began", 936, 7, 0},
        {"written while this cycle runs: the next one", 1010, 8, std::nullopt},
        {"written long ago: at once", 100, 3, 0},
        {"stamp estimated ten periods ahead: still this cycle, at its end", 1000 + 10 * 64, 7, 63},
        {"stamp estimated behind: at once", 500, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jack_record_offset(c.stamp, c.written_cycle, cycle, start, frames), c.offset) << c.what;
    // Across the wrap of the frame counter: written 16 frames before the
    // last cycle ended, this cycle beginning at frame 0.
    EXPECT_EQ(jack_record_offset(0xFFFFFFF0u, 7, 8, 0, frames), std::optional<std::uint32_t>{48});
}

}  // namespace
}  // namespace platform::midi
