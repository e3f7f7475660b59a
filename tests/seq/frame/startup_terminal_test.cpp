// On a real terminal (tmux), -i shows the information block and waits for one
// keystroke, which is not echoed; the program then carries on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/tmux_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using kolm_test::wait_until;

TEST(StartupTerminal, InformationWaitsForOneSilentKey) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    const kolm_test::TempDir tmp("kol-startup-status");
    const fs::path status = tmp / "status";
    kolm_test::TmuxServer tmux("kolstartup");
    const std::string command = "env KOLMPOOL=100000 KOLMTERM=none " KOLM_BIN_DIR "/kol -i -x -s -q; echo $? > " +
                                status.string() + "; sleep 30";
    ASSERT_TRUE(tmux.new_session("t", 80, 50, command));

    const auto step = std::chrono::milliseconds(50);
    ASSERT_TRUE(wait_until([&] { return tmux.capture("t").find("- Stack   : 3508 bytes") != std::string::npos; },
                           5000, step))
        << tmux.capture("t");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(status)) << "the program must wait for a key";

    const auto zs = [](const std::string& text) { return std::count(text.begin(), text.end(), 'z'); };
    const auto before = zs(tmux.capture("t"));
    tmux.send_keys("t", "z");
    ASSERT_TRUE(wait_until([&] { return fs::exists(status) && fs::file_size(status) > 0; }, 5000, step))
        << tmux.capture("t");
    std::ifstream in(status);
    int code = -1;
    in >> code;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(zs(tmux.capture("t")), before) << "the key is not echoed";
}

// With a key script the wait takes the script's key: the terminal is not read.
TEST(StartupTerminal, InformationWaitTakesTheScriptKeyNotTheTerminal) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    const kolm_test::TempDir tmp("kol-startup-script");
    const fs::path status = tmp / "status", keys = tmp / "keys";
    std::ofstream(keys) << "z\n";
    kolm_test::TmuxServer tmux("kolstartupscript");
    const std::string command = "env KOLMPOOL=100000 KOLMTERM=none KOLMKEYS=" + keys.string() + " " KOLM_BIN_DIR
                                "/kol -i -x -s -q; echo $? > " + status.string() + "; sleep 30";
    ASSERT_TRUE(tmux.new_session("t", 80, 50, command));
    EXPECT_TRUE(wait_until([&] { return fs::exists(status) && fs::file_size(status) > 0; }, 8000,
                           std::chrono::milliseconds(50)))
        << "no key typed: the script's z ends the wait\n" << tmux.capture("t");
}

// Started from a terminal with its output redirected, kol has no screen and
// reads no key, so it ends at once; it says why instead of ending silently.
TEST(StartupTerminal, RedirectedOutputIsSaid) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    kolm_test::TmuxServer tmux("kolstartupredirect");
    const std::string command = "env -u KOLMTERM KOLMPOOL=100000 " KOLM_BIN_DIR "/kol -x > /dev/null; sleep 30";
    ASSERT_TRUE(tmux.new_session("t", 80, 50, command));
    EXPECT_TRUE(wait_until(
        [&] { return tmux.capture("t").find("kol: standard output is no terminal") != std::string::npos; }, 8000,
        std::chrono::milliseconds(50)))
        << tmux.capture("t");
}

}  // namespace
