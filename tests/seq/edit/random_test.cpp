/*
 * Checks that random_term keeps its results between minus the range and one above it, reaches both
 * ends, and handles zero, negative and large ranges.
 */
#include "seq/edit/random.h"

#include <gtest/gtest.h>

namespace seq::edit {
namespace {

TEST(RandomTerm, StaysInRangeAndReachesBothEnds) {
    Random r(7);
    int low = 0, high = 0;
    for (int i = 0; i < 20000; ++i) {
        const int t = random_term(r, 3);
        ASSERT_GE(t, -3);
        ASSERT_LE(t, 4);  // 4 only for r = 32767
        low += t == -3;
        high += t == 3;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
}

TEST(RandomTerm, NoRangeDrawsNothing) {
    // Both generators share a seed, so their next values agree if the two calls drew nothing.
    Random r(11), same(11);
    EXPECT_EQ(random_term(r, 0), 0);
    EXPECT_EQ(random_term(r, -5), 0);
    EXPECT_EQ(r.next(), same.next()) << "the sequence did not move";
}

TEST(RandomTerm, LargeRangesDoNotWrap) {
    Random r(3);
    for (int i = 0; i < 1000; ++i) {
        const int t = random_term(r, 19200);
        ASSERT_GE(t, -19200);
        ASSERT_LE(t, 19201);
    }
}

}  // namespace
}  // namespace seq::edit
