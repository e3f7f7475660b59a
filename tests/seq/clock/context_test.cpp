#include "seq/clock/context_switch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace seq::clock {
namespace {

TEST(Contexts, YieldsBeforeTheDisplayExistsReturnAtOnce) {
    Contexts contexts;
    EXPECT_FALSE(contexts.display_exists());
    contexts.command_yield_to_display();
}

// The two contexts write into one unguarded string; strict alternation makes
// the order exact and the accesses race-free (the sanitizer build checks).
TEST(Contexts, CommandAndDisplayStrictlyAlternate) {
    Contexts contexts;
    std::string order;
    std::atomic<int> inside{0};
    bool finish = false;
    auto enter = [&](char c) {
        EXPECT_EQ(inside.fetch_add(1), 0) << "both contexts ran at once";
        order += c;
        inside.fetch_sub(1);
    };
    contexts.display_start([&] {
        while (!finish) {
            enter('d');
            contexts.display_yield_to_command();
        }
        enter('e');
    });
    EXPECT_EQ(order, "d") << "display_start runs the task to its first yield";
    for (int i = 0; i < 3; ++i) {
        enter('c');
        contexts.command_yield_to_display();
    }
    EXPECT_EQ(order, "dcdcdcd");
    finish = true;
    contexts.command_yield_to_display();  // the task ends
    EXPECT_EQ(order, "dcdcdcde");
    EXPECT_FALSE(contexts.display_exists());
    contexts.command_yield_to_display();  // gone: returns at once
    EXPECT_EQ(order, "dcdcdcde");
}

TEST(Contexts, ATaskThatEndsAtOnceLeavesNoDisplay) {
    Contexts contexts;
    int runs = 0;
    contexts.display_start([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(contexts.display_exists());
    contexts.command_yield_to_display();
    EXPECT_EQ(runs, 1);
}

TEST(Contexts, ADisplayStillParkedAtDestructionIsAbandoned) {
    auto contexts = std::make_unique<Contexts>();
    Contexts* raw = contexts.get();
    contexts->display_start([raw] {
        for (;;) raw->display_yield_to_command();
    });
    EXPECT_TRUE(contexts->display_exists());
    contexts.reset();  // must not hang or crash
}

}  // namespace
}  // namespace seq::clock
