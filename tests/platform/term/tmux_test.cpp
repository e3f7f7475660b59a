// End to end in a real terminal: a program in tmux at 80 x 50 draws, reads
// keys sent with send-keys, and what tmux shows matches its surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Trailing blanks are cut so that the dump's full-width rows compare equal to what tmux captures.
// On a row of blanks find_last_not_of gives npos, npos + 1 wraps to 0, and the erase empties the
// line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line);
    }
    return out;
}

using kolm_test::shell_output;
using kolm_test::wait_until;

class TmuxTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    }
    // Stops the server before the members are destroyed, so the probe is not left running on a
    // directory that has been removed.
    void TearDown() override { tmux.stop(); }
    std::string pane() const { return tmux.capture("probe"); }
    void keys(const std::string& k) {
        tmux.send_keys("probe", k);
        // Gives the probe time to read the keys and redraw before the test goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    kolm_test::TmuxServer tmux{"kolmterm"};
    kolm_test::TempDir tmp{"kolm-tmux"};
    // Initialised from tmp, so it has to stay declared after it.
    fs::path dir = tmp.path();
};

TEST_F(TmuxTerminal, ScreenAndKeysMatch) {
    const std::string probe = KOLM_TERM_PROBE;
    // KOLMTERM is unset so that a value in the runner's environment cannot make the probe
    // headless. Its stderr goes to a file, off the screen under comparison, and is checked at the
    // end.
    ASSERT_TRUE(tmux.new_session("probe", 80, 50,
                     "env -u KOLMTERM KOLMSCREEN=" + dir.string() + " LANG=C.UTF-8 " + probe + " 2>" +
                         (dir / "stderr").string()));
    ASSERT_TRUE(wait_until([&] { return pane().find("KOLM probe") != std::string::npos; }, 5000)) << pane();

    // Plain, function, grey, modified and Alt keys as tmux sends them.
    keys("a F1 Home C-Up M-x BTab C-s C-c C-z Enter");
    // The probe snaps on q without adding its code to row 6, so the dump shows just the ten keys
    // sent before it.
    keys("q");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "probe.txt"); }, 3000));
    // tmux shows the frame once it has read the probe's output.
    const std::string codes = "97 315 327 397 301 271 19 3 26 13";
    std::string shown;
    // The result is not asserted: on a timeout shown keeps the last capture, and the comparison
    // below tells which rows differ.
    wait_until([&] { return (shown = pane()).find(codes) != std::string::npos; }, 3000);
    std::ifstream dump(dir / "probe.txt");
    std::stringstream ss;
    ss << dump.rdbuf();

    auto screen = lines_of(shown), surface = lines_of(ss.str());
    ASSERT_EQ(surface.size(), 50u);
    while (screen.size() < 50) screen.push_back("");
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(screen[i], surface[i]) << "row " << i;
    EXPECT_EQ(surface[6], codes);

    keys("Escape");
    // The exit dump is written when the session closes, so its presence shows that the probe left
    // its key loop in the ordinary way.
    EXPECT_TRUE(wait_until([&] { return fs::exists(dir / "exit.txt"); }, 3000)) << "Esc alone ends the probe";
    std::ifstream err(dir / "stderr");
    std::stringstream es;
    es << err.rdbuf();
    EXPECT_EQ(es.str(), "");
}

TEST_F(TmuxTerminal, SmallTerminalShowsANoticeUntilResized) {
    const std::string probe = KOLM_TERM_PROBE;
    ASSERT_TRUE(tmux.new_session("probe", 60, 20, "env -u KOLMTERM LANG=C.UTF-8 " + probe));
    // The notice names the size needed, and the probe's own drawing must be absent while it shows.
    ASSERT_TRUE(wait_until([&] { return pane().find("80 x 50") != std::string::npos; }, 5000)) << pane();
    EXPECT_EQ(pane().find("KOLM probe"), std::string::npos);
    tmux.run("resize-window -t probe -x 80 -y 50");
    keys("a");  // any key: the probe presents while it waits anyway
    EXPECT_TRUE(wait_until([&] { return pane().find("KOLM probe") != std::string::npos; }, 3000)) << pane();
    EXPECT_EQ(pane().find("80 x 50"), std::string::npos);
    keys("Escape");
}

// Every way out leaves the terminal as it was found: the signals a user or a
// system sends, and the crashes.
class TmuxSignal : public TmuxTerminal, public ::testing::WithParamInterface<const char*> {};

// A shell runs the probe, then saves the terminal's modes with stty, and its sleep keeps the pane
// open for the last capture. Core files are turned off because two of the signals, SEGV and ABRT,
// are crashes.
TEST_P(TmuxSignal, RestoresTheTerminal) {
    const std::string probe = KOLM_TERM_PROBE;
    const std::string after = (dir / "after").string();
    ASSERT_TRUE(tmux.new_session("probe", 80, 50,
                                 "sh -c 'ulimit -c 0; env -u KOLMTERM " + probe + "; stty -a > " + after + "; sleep 30'"));
    ASSERT_TRUE(wait_until([&] { return pane().find("KOLM probe") != std::string::npos; }, 5000)) << pane();
    // The pane's process is that shell; the probe is its child, and the signal must reach the
    // child alone so that the shell lives to run stty.
    std::string shell = tmux.run("list-panes -t probe -F '#{pane_pid}'");
    std::string pid = shell_output("pgrep -P " + shell);
    ASSERT_FALSE(pid.empty());
    shell_output(std::string("kill -") + GetParam() + " " + pid);
    // The redirection creates the file before stty has written to it, hence the test of its size.
    ASSERT_TRUE(wait_until([&] { return fs::exists(after) && fs::file_size(after) > 0; }, 3000));
    std::ifstream in(after);
    std::stringstream ss;
    ss << in.rdbuf();
    // With a blank before every word, " icanon" does not match "-icanon", which is how stty prints
    // a mode that is off.
    std::string modes = " " + ss.str();
    for (char& c : modes)
        if (c == '\n') c = ' ';
    for (const char* mode : {" icanon", " echo", " isig", " ixon", " icrnl", " iexten"})
        EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
    EXPECT_EQ(pane().find("KOLM probe"), std::string::npos) << "the alternate screen is left";
}

INSTANTIATE_TEST_SUITE_P(Signals, TmuxSignal, ::testing::Values("TERM", "HUP", "INT", "QUIT", "SEGV", "ABRT"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
