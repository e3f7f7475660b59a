/*
 * Checks the commands that rewrite event values without moving the events: channel, velocity,
 * controller, bender, program and tempo values, and the change of one kind of event into another.
 * The table runs a command on a block of a text track and compares the info and the resulting
 * text. The last two tests call changed_value directly, to reach the random term and very large
 * products.
 */
#include "seq/edit/manip_values.h"

#include <gtest/gtest.h>

#include <functional>

#include "manip_cases.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using ValueManips = testing::ManipTest;

constexpr int T = 3;

// The value is scaled by b percent, then a is added, then c for each beat passed, and the result
// is clamped. Velocity 100 with a = -10 and b = 50 gives 50 - 10 = 40. With c = 100, velocity 20
// at tick 96 gains 96 * 100 / 192 = 50 and becomes 70.
ValueFormula formula(int a, int b, int c, int rnd = 0) { return ValueFormula{a, b, c, rnd}; }

// set_channel changes both ends of a note or neither, depending on where the note-on lies.
// Compression divides the distance to the threshold by the ratio: 40 is 24 below 64, and 200 %
// halves that to 12, giving 52. A negative threshold acts on velocities above its absolute value,
// so -100 turns 120 into 110 and leaves 90 alone.
TEST_F(ValueManips, Table) {
    // Numbers above the controllers pick other events: 128 aftertouch, 129 program, 130 bender,
    // 131 tempo. A bender value is data 2 * 128 + data 1 - 8192, so 10 43 is 400, and its half,
    // 200, is written as 48 41. Turning a controller into a bender keeps the distance from 64: 100
    // becomes +36. The new event lands on channel 1, but renumbering to the same number keeps the
    // old channel.
    run_cases(T, {
        {"set channel, tempo stays tempo, outside untouched",
         "b0 | 0:90 3C 64 | b1 | 0:80 3C 00 | 5:B3 07 40 | 6:F0 78 FF | b2 | 1:C2 05 FF | end", {T, 1, 2},
         [](auto& s, auto& b, auto&) { return set_channel(s, b, 10); }, Info::channel_set,
         "b0 | 0:90 3C 64 | b1 | 0:80 3C 00 | 5:B9 07 40 | 6:F9 78 FF | b2 | 1:C2 05 FF | end"},
        {"set channel takes a note begun in the block whole",
         "b0 | 0:90 3C 64 | b1 | 0:80 3C 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return set_channel(s, b, 2); }, Info::channel_set,
         "b0 | 0:91 3C 64 | b1 | 0:81 3C 00 | end"},
        {"velocity identity", "b0 | 0:90 3C 64 | 90:80 3C 20 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_velocity(s, b, formula(0, 100, 0), r); }, Info::velocity_changed,
         "b0 | 0:90 3C 64 | 90:80 3C 20 | end"},
        {"velocity ramp C=100 over the block, clamped",
         "b0 | 0:90 3C 14 | 96:80 3C 14 | b1 | 0:91 3D 14 | b2 | 0:81 3D 50 | end", {T, 0, 4},
         [](auto& s, auto& b, auto& r) { return change_velocity(s, b, formula(0, 100, 100), r); },
         Info::velocity_changed, "b0 | 0:90 3C 14 | 96:80 3C 46 | b1 | 0:91 3D 78 | b2 | 0:81 3D 7F | end"},
        {"velocity A and B, never below 0", "b0 | 0:90 3C 64 | 10:80 3C 05 | 20:B0 07 64 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_velocity(s, b, formula(-10, 50, 0), r); },
         Info::velocity_changed, "b0 | 0:90 3C 28 | 10:80 3C 00 | 20:B0 07 64 | end"},
        {"velocity over a block of thousands of beats does not wrap", "b0 | b1 | end", {T, 0, 9999},
         [](auto& s, auto& b, auto& r) { return change_velocity(s, b, formula(0, 100, 19200), r); },
         Info::velocity_changed, "b0 | b1 | end"},
        {"compression below a threshold", "b0 | 0:90 3C 28 | 1:80 3C 50 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return compress(s, b, 64, 200); }, Info::compressed,
         "b0 | 0:90 3C 34 | 1:80 3C 50 | end"},
        {"compression above a negative threshold", "b0 | 0:90 3C 78 | 1:80 3C 5A | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return compress(s, b, -100, 200); }, Info::compressed,
         "b0 | 0:90 3C 6E | 1:80 3C 5A | end"},
        {"expansion clamps", "b0 | 0:90 3C 0A | 1:80 3C 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return compress(s, b, 64, 10); }, Info::compressed,
         "b0 | 0:90 3C 00 | 1:80 3C 00 | end"},
        {"bender halved", "b0 | 0:E0 10 43 | 5:E1 00 40 | 6:B0 07 64 | end", {T, 0, 1},  // +400 and 0
         [](auto& s, auto& b, auto& r) { return change_event_values(s, b, 130, formula(0, 50, 0), r); },
         Info::event_values_changed, "b0 | 0:E0 48 41 | 5:E1 00 40 | 6:B0 07 64 | end"},
        {"only the controller asked for, any channel", "b0 | 0:B0 07 64 | 1:B5 07 10 | 2:B0 0A 64 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_event_values(s, b, 7, formula(10, 100, 0), r); },
         Info::event_values_changed, "b0 | 0:B0 07 6E | 1:B5 07 1A | 2:B0 0A 64 | end"},
        {"tempo stays within 6..239", "b0 | 0:F0 C8 FF | 9:F0 0A FF | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_event_values(s, b, 131, formula(0, 200, 0), r); },
         Info::event_values_changed, "b0 | 0:F0 EF FF | 9:F0 14 FF | end"},
        {"program: data 2 becomes 0xFF", "b0 | 0:C3 05 00 | end", {T, 0, 1},
         [](auto& s, auto& b, auto& r) { return change_event_values(s, b, 129, formula(1, 100, 0), r); },
         Info::event_values_changed, "b0 | 0:C3 06 FF | end"},
        {"volume into bender, channel 1", "b0 | 0:B4 07 64 | 1:B4 0A 64 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return renumber_events(s, b, 7, 130); }, Info::renumbered,
         "b0 | 0:E0 24 40 | 1:B4 0A 64 | end"},  // value +36
        {"bender into aftertouch", "b0 | 0:E2 00 40 | 1:E2 7F 7F | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return renumber_events(s, b, 130, 128); }, Info::renumbered,
         "b0 | 0:D0 40 FF | 1:D0 7F FF | end"},
        {"controller into tempo clamps", "b0 | 0:B0 01 02 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return renumber_events(s, b, 1, 131); }, Info::renumbered,
         "b0 | 0:F0 06 FF | end"},
        {"renumber to itself changes nothing", "b0 | 0:B4 07 64 | end", {T, 0, 1},
         [](auto& s, auto& b, auto&) { return renumber_events(s, b, 7, 7); }, Info::renumbered,
         "b0 | 0:B4 07 64 | end"},
    });
}

TEST(ValueFormulas, RandomTermStaysInItsRange) {
    Random random(9);
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = changed_value(64, 0, ValueFormula{0, 100, 0, 10}, 0, 127, random);
        ASSERT_GE(v, 54);
        ASSERT_LE(v, 75);
        // Staying within bounds is not enough, since a random term stuck at 0 would do so too.
        // Both ends, 64 - 10 and 64 + 10, must turn up in the 2000 draws.
        low |= v == 54;
        high |= v == 74;
    }
    EXPECT_TRUE(low && high);
}

TEST(ValueFormulas, LargeProductsDoNotWrap) {
    Random random(1);
    // t * C for t near the end of a 10000-beat block: about 3.7e11.
    const std::int64_t t = std::int64_t{9999} * 192;
    // At 19200 a beat, 9999 beats add about 192 million, so the clamp decides the result. A
    // product wrapped to 32 bits could come out with the wrong sign or inside the range.
    EXPECT_EQ(changed_value(0, t, ValueFormula{0, 100, 19200, 0}, 0, 127, random), 127);
    EXPECT_EQ(changed_value(0, t, ValueFormula{0, 100, -19200, 0}, -8192, 8191, random), -8192);
    // Scaling alone can leave the range as well: 8191 * 127 is about a million and clamps to 8191.
    EXPECT_EQ(changed_value(8191, 0, ValueFormula{0, 12700, 0, 0}, -8192, 8191, random), 8191);
}

}  // namespace
}  // namespace seq::edit
