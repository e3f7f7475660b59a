// On a real terminal (tmux), -i shows the information block and waits for one
// keystroke, which is not echoed; the program then carries on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class Tmux {
public:
    Tmux() : socket_("kolstartup" + std::to_string(getpid())) {}
    ~Tmux() { run("kill-server"); }
    int run(const std::string& args) const {
        return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string capture() const {
        const fs::path file = fs::temp_directory_path() / (socket_ + ".pane");
        const int rc = std::system(("tmux -L " + socket_ + " capture-pane -p -t t > " + file.string() + " 2>/dev/null").c_str());
        (void)rc;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        fs::remove(file);
        return text.str();
    }

private:
    std::string socket_;
};

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(StartupTerminal, InformationWaitsForOneSilentKey) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const fs::path status = fs::temp_directory_path() / ("kol-startup-status-" + std::to_string(getpid()));
    fs::remove(status);
    Tmux tmux;
    const std::string command = "env KOLMPOOL=100000 KOLMTERM=none " KOLM_BIN_DIR "/kol -i -x -s -q; echo $? > " +
                                status.string() + "; sleep 30";
    ASSERT_EQ(tmux.run("new-session -d -s t -x 80 -y 50 '" + command + "'"), 0);

    ASSERT_TRUE(wait_until([&] { return tmux.capture().find("- Stack   : 3508 bytes") != std::string::npos; }))
        << tmux.capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(status)) << "the program must wait for a key";

    const auto zs = [](const std::string& text) { return std::count(text.begin(), text.end(), 'z'); };
    const auto before = zs(tmux.capture());
    tmux.run("send-keys -t t z");
    ASSERT_TRUE(wait_until([&] { return fs::exists(status) && fs::file_size(status) > 0; })) << tmux.capture();
    std::ifstream in(status);
    int code = -1;
    in >> code;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(zs(tmux.capture()), before) << "the key is not echoed";
    fs::remove(status);
}

}  // namespace
