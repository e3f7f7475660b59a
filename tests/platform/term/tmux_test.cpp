// End to end in a real terminal: a program in tmux at 80 x 50 draws, reads
// keys sent with send-keys, and what tmux shows matches its surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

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

bool wait_for(const std::function<bool()>& ready, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

class TmuxTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        socket = "kolmterm" + std::to_string(getpid());
        dir = fs::temp_directory_path() / socket;
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (socket.empty()) return;
        run(tmux("kill-server") + " 2>/dev/null");
        fs::remove_all(dir);
    }
    std::string tmux(const std::string& args) const { return "tmux -L " + socket + " -f /dev/null " + args; }
    void keys(const std::string& k) {
        run(tmux("send-keys -t probe " + k));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    std::string socket;
    fs::path dir;
};

TEST_F(TmuxTerminal, ScreenAndKeysMatch) {
    const std::string probe = KOLM_TERM_PROBE;
    run(tmux("new-session -d -s probe -x 80 -y 50 \"env -u KOLMTERM KOLMSCREEN=" + dir.string() + " LANG=C.UTF-8 " +
             probe + " 2>" + (dir / "stderr").string() + "\""));
    run(tmux("set-option -t probe -s escape-time 10"));
    ASSERT_TRUE(wait_for([&] { return run(tmux("capture-pane -p -t probe")).find("KOLM probe") != std::string::npos; }, 5000))
        << run(tmux("capture-pane -p -t probe"));

    // Plain, function, grey, modified and Alt keys as tmux sends them.
    keys("a F1 Home C-Up M-x BTab C-s C-c C-z Enter");
    keys("q");
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir / "probe.txt"); }, 3000));
    // tmux shows the frame once it has read the probe's output.
    const std::string codes = "97 315 327 397 301 271 19 3 26 13";
    std::string shown;
    wait_for([&] { return (shown = run(tmux("capture-pane -p -t probe"))).find(codes) != std::string::npos; }, 3000);
    std::ifstream dump(dir / "probe.txt");
    std::stringstream ss;
    ss << dump.rdbuf();

    auto screen = lines_of(shown), surface = lines_of(ss.str());
    ASSERT_EQ(surface.size(), 50u);
    while (screen.size() < 50) screen.push_back("");
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(screen[i], surface[i]) << "row " << i;
    EXPECT_EQ(surface[6], codes);

    keys("Escape");
    EXPECT_TRUE(wait_for([&] { return fs::exists(dir / "exit.txt"); }, 3000)) << "Esc alone ends the probe";
    std::ifstream err(dir / "stderr");
    std::stringstream es;
    es << err.rdbuf();
    EXPECT_EQ(es.str(), "");
}

TEST_F(TmuxTerminal, SmallTerminalShowsANoticeUntilResized) {
    const std::string probe = KOLM_TERM_PROBE;
    run(tmux("new-session -d -s probe -x 60 -y 20 \"env -u KOLMTERM LANG=C.UTF-8 " + probe + "\""));
    run(tmux("set-option -t probe -s escape-time 10"));
    auto pane = [&] { return run(tmux("capture-pane -p -t probe")); };
    ASSERT_TRUE(wait_for([&] { return pane().find("80 x 50") != std::string::npos; }, 5000)) << pane();
    EXPECT_EQ(pane().find("KOLM probe"), std::string::npos);
    run(tmux("resize-window -t probe -x 80 -y 50"));
    keys("a");  // any key: the probe presents while it waits anyway
    EXPECT_TRUE(wait_for([&] { return pane().find("KOLM probe") != std::string::npos; }, 3000)) << pane();
    EXPECT_EQ(pane().find("80 x 50"), std::string::npos);
    keys("Escape");
}

// SIGTERM (and every other way out) leaves the terminal as it was found.
TEST_F(TmuxTerminal, SignalRestoresTheTerminal) {
    const std::string probe = KOLM_TERM_PROBE;
    const std::string after = (dir / "after").string();
    run(tmux("new-session -d -s probe -x 80 -y 50 \"sh -c 'env -u KOLMTERM " + probe + "; stty -a > " + after + "; sleep 30'\""));
    auto pane = [&] { return run(tmux("capture-pane -p -t probe")); };
    ASSERT_TRUE(wait_for([&] { return pane().find("KOLM probe") != std::string::npos; }, 5000)) << pane();
    std::string shell = run(tmux("list-panes -t probe -F '#{pane_pid}'"));
    std::string pid = run("pgrep -P " + shell);
    ASSERT_FALSE(pid.empty());
    run("kill -TERM " + pid);
    ASSERT_TRUE(wait_for([&] { return fs::exists(after) && fs::file_size(after) > 0; }, 3000));
    std::ifstream in(after);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string modes = " " + ss.str();
    for (char& c : modes)
        if (c == '\n') c = ' ';
    for (const char* mode : {" icanon", " echo", " isig", " ixon", " icrnl", " iexten"})
        EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
    EXPECT_EQ(pane().find("KOLM probe"), std::string::npos) << "the alternate screen is left";
}

}  // namespace
