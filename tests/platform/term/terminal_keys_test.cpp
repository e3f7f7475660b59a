// Keys from a real byte stream: a pseudo-terminal, with the Esc timeout in real time.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>
#include <thread>

#include "platform/term/term_restore.h"
#include "platform/term/terminal_keys.h"

namespace platform::term {
namespace {

using namespace shared::screen;

// The tests write to the master side as a terminal window would, and the key source reads the
// slave side.
class PtyKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    void TearDown() override {
        // HangUpEndsTheSource closes the master itself and sets it to -1, so it isn't closed
        // twice.
        if (master >= 0) close(master);
        close(slave);
    }
    void type(const char* bytes) { ASSERT_GT(write(master, bytes, std::strlen(bytes)), 0); }
    int master = -1, slave = -1;
};

TEST_F(PtyKeys, RawModeDeliversSignalAndFlowKeys) {
    termios saved{};
    ASSERT_TRUE(make_input_raw(slave, &saved));
    TerminalKeySource keys(slave, {});
    // Under a terminal's usual settings most of these bytes would never arrive as typed: 03 and 1A
    // raise signals, 13 and 11 stop and start output, 16 quotes the next byte, and the carriage
    // return becomes a line feed.
    type("\x03\x1a\x13\x11\x16\r");
    std::vector<KeyCode> got;
    // The loop ends with the sixth key or after 200 ms of silence, so a swallowed byte fails the
    // comparison instead of hanging the test.
    while (keys.wait_for_key(200)) {
        got.push_back(keys.take_key());
        if (got.size() == 6) break;
    }
    EXPECT_EQ(got, (std::vector<KeyCode>{3, 26, 19, 17, 22, key::ENTER}));
    termios now{};
    tcgetattr(slave, &now);
    EXPECT_FALSE(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(now.c_iflag & (IXON | ICRNL));
    EXPECT_TRUE(now.c_oflag & OPOST) << "output stays cooked for console tools";
}

TEST_F(PtyKeys, LoneEscArrivesAfterTheTimeout) {
    make_input_raw(slave, nullptr);
    TerminalKeySource keys(slave, {});
    type("\x1b");
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(keys.wait_for_key(1000));
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(keys.take_key(), key::ESC);
    // The lower bound shows that Esc was held back in case a sequence followed; the upper one,
    // that it didn't wait out the full 1000 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(20));
    EXPECT_LT(waited, std::chrono::milliseconds(500));

    // One write carries two sequences: Esc x is read as 301, and the rest must be kept for the
    // next read.
    type("\x1bx\x1b[1;5A");
    ASSERT_TRUE(keys.wait_for_key(1000));
    EXPECT_EQ(keys.take_key(), 301);
    ASSERT_TRUE(keys.wait_for_key(1000));
    EXPECT_EQ(keys.take_key(), key::CTRL_UP);
    EXPECT_FALSE(keys.wait_for_key(30)) << "nothing more typed";
}

TEST_F(PtyKeys, HangUpEndsTheSource) {
    make_input_raw(slave, nullptr);
    TerminalKeySource keys(slave, {});
    type("z");
    EXPECT_TRUE(keys.wait_for_key(200));
    EXPECT_EQ(keys.take_key(), 'z');
    close(master);  // the window closes
    master = -1;
    // A hang-up makes the wait return false with ended() set, and from then on take_key gives
    // NO_MORE_KEYS.
    EXPECT_FALSE(keys.wait_for_key(1000));
    EXPECT_TRUE(keys.ended());
    EXPECT_EQ(keys.take_key(), NO_MORE_KEYS);
}

}  // namespace
}  // namespace platform::term
