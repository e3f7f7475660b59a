/*
 * Pins the name rescue_path derives: a final .cmf in either case stays last behind .rescue, while
 * any other name gains .rescue.cmf whole.
 */
#include <gtest/gtest.h>

#include "fmedit/end_signals.h"

namespace fmedit {
namespace {

TEST(RescuePath, BesideTheOutputWithTheCmfExtensionKept) {
    EXPECT_EQ(rescue_path("bank.cmf"), "bank.rescue.cmf");
    EXPECT_EQ(rescue_path("/x/y/BANK.CMF"), "/x/y/BANK.rescue.CMF");
    EXPECT_EQ(rescue_path("bank"), "bank.rescue.cmf");
    EXPECT_EQ(rescue_path("my.bank.txt"), "my.bank.txt.rescue.cmf");
}

}  // namespace
}  // namespace fmedit
