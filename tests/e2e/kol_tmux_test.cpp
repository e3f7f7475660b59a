// kol in a real terminal, as a person uses it: start on a song, play, stop,
// quit with Alt+X and Y; afterwards the shell's terminal is as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool wait_for(const std::function<bool()>& ready, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

class KolTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        socket = "kolmain" + std::to_string(getpid());
    }
    void TearDown() override {
        if (!socket.empty()) shell(tmux("kill-server") + " 2>/dev/null");
    }
    std::string tmux(const std::string& args) const { return "tmux -L " + socket + " -f /dev/null " + args; }
    std::string pane() const { return shell(tmux("capture-pane -p -t kol")); }
    void keys(const std::string& k) const { shell(tmux("send-keys -t kol " + k)); }
    std::string socket;
};

TEST_F(KolTmux, StartPlayStopQuitLeavesTheTerminalClean) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 200, {one_note_per_beat("keys", 1, 60, 400)}));
    shell(tmux("new-session -d -s kol -x 80 -y 50 \"env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh\""));
    shell(tmux("set-option -t kol -s escape-time 10"));
    keys("'cd " + dir.dir().string() + " && stty -a > before.txt' Enter");
    keys("'KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() + " song; stty -a > after.txt; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(wait_for([&] { return pane().find("tempo:200") != std::string::npos; }, 8000)) << pane();

    keys("Space");
    ASSERT_TRUE(wait_for([&] { return !lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty(); }, 8000))
        << "no note played\n" << pane();
    keys("Space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("M-x");
    ASSERT_TRUE(wait_for([&] { return pane().find("Do you really want to exit now ?") != std::string::npos; }, 5000))
        << pane();
    keys("y");
    ASSERT_TRUE(wait_for([&] { return pane().find("FINISHED") != std::string::npos; }, 8000)) << pane();

    const std::string shown = pane();
    EXPECT_NE(shown.find("Oooh, my poor ear!"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("tempo:"), std::string::npos) << "the program's screen is gone\n" << shown;
    EXPECT_EQ(dir.read("before.txt"), dir.read("after.txt")) << "terminal modes restored";
}

}  // namespace
}  // namespace kolm_e2e
