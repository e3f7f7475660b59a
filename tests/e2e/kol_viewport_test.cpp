// kol in terminals shorter than its 50 rows, through tmux: the frame's top
// and bottom stay, the tracks scroll to keep the current one in sight, a
// scrolled-away part is marked with an arrow in the border, and a resize
// during a pass is followed. The panes are compared with tests/data/e2e/
// viewport/ (KOLM_ACCEPT=1 rewrites them; review the change with git diff).
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/golden_file.h"
#include "../support/tmux_server.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using kolm_test::wait_until;

// The characters of a pane row from `col` on (UTF-8 decoded one code point at a time).
std::string columns(const std::string& row, int col, int n) {
    std::string out;
    int c = 0;
    for (std::size_t i = 0; i < row.size() && c < col + n;) {
        const unsigned char b = static_cast<unsigned char>(row[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (c >= col) out += row.substr(i, len);
        i += len;
        ++c;
    }
    return out;
}

// The pass moves the time field and the memory flash on; the rest of the
// pane is the golden.
std::string masked(const std::string& pane) {
    std::vector<std::string> rows = lines_of(pane);
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string row = rows[r];
        if (r == 1) row = columns(row, 0, 22) + "<time>" + columns(row, 40, 200);
        out += row + "\n";
    }
    return out;
}

// Forty busy tracks; 0 and 39 are named so both ends of the list are told apart.
std::vector<TestTrack> long_song() {
    std::vector<TestTrack> tracks;
    for (int t = 0; t < 40; ++t) {
        const std::string name = t == 0 ? "first" : t == 39 ? "last" : "track " + std::to_string(t);
        tracks.push_back(one_note_per_beat(name, 1 + t % 16, 40 + t, 8 + t));
    }
    return tracks;
}

class KolViewport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    }
    std::string pane() const { return tmux.capture("kol"); }
    void keys(const std::string& k) const { tmux.send_keys("kol", k); }
    bool shows(const std::string& text, int ms = 5000) const {
        return wait_until([&] { return pane().find(text) != std::string::npos; }, ms);
    }
    // The pane once it has stopped changing (tmux shows a frame once it read it).
    std::string settled() const {
        std::string last = pane(), now;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            now = pane();
            if (now == last) return now;
            last = now;
        }
        return now;
    }
    void start(const Scratch& dir, int cols, int rows) {
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 60, long_song()));
        ASSERT_TRUE(tmux.new_session("kol", cols, rows, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
        keys("'cd " + dir.dir().string() + " && KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() +
             " song 2>err.txt; echo FIN\"\"ISHED' Enter");
        ASSERT_TRUE(shows("tempo:060")) << pane();
    }
    void quit() {
        keys("M-x");
        ASSERT_TRUE(shows("Do you really want to exit now ?")) << pane();
        keys("y");
        ASSERT_TRUE(shows("FINISHED")) << pane();
    }
    void golden(const std::string& name, const std::string& got) const {
        kolm_test::expect_golden_lines(std::string(KOLM_TEST_DATA) + "/e2e/viewport/" + name + ".txt", got, name);
    }
    static std::string down(int n) {
        std::string k;
        for (int i = 0; i < n; ++i) k += " Down";
        return k;
    }
    kolm_test::TmuxServer tmux{"kolview"};
};

// At 80 x 24 and 120 x 40: the Global view at track 0, at track 39, and
// following a pass from track 39.
TEST_F(KolViewport, GlobalViewAtTheFirstAndLastTrackAndDuringAPass) {
    struct Size {
        int cols, rows;
    } sizes[] = {{80, 24}, {120, 40}};
    for (const Size& size : sizes) {
        const std::string tag = std::to_string(size.cols) + "x" + std::to_string(size.rows);
        SCOPED_TRACE(tag);
        Scratch dir("-" + tag);
        start(dir, size.cols, size.rows);
        golden("global_" + tag + "_track0", settled());
        keys(down(39));
        ASSERT_TRUE(shows("39 last")) << pane();
        golden("global_" + tag + "_track39", settled());
        keys("Space");
        ASSERT_TRUE(shows("*Center")) << pane();
        golden("global_" + tag + "_pass", masked(settled()));
        keys("Space");
        ASSERT_TRUE(wait_until([&] { return pane().find("*Center") == std::string::npos; }, 5000)) << pane();
        quit();
        tmux.stop();
    }
}

// A window resized during a pass, from 50 rows to 24 and back: every frame is
// whole, the current track stays in sight, the pass runs on.
TEST_F(KolViewport, AResizeDuringAPassIsFollowed) {
    Scratch dir;
    start(dir, 80, 50);
    keys(down(39));
    ASSERT_TRUE(shows("39 last")) << pane();
    keys("Space");
    ASSERT_TRUE(shows("*Center")) << pane();
    ASSERT_TRUE(shows("00 first")) << "all 40 tracks on 50 rows\n" << pane();

    tmux.run("resize-window -t kol -x 80 -y 24");
    ASSERT_TRUE(wait_until([&] { return pane().find("00 first") == std::string::npos; }, 5000)) << pane();
    std::vector<std::string> rows = lines_of(settled());
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_NE(rows[1].find("tempo:060"), std::string::npos) << "the status line stays";
    EXPECT_NE(rows[18].find("39 last"), std::string::npos) << "the current track on the last scrolling row";
    EXPECT_NE(rows[5].find("↑"), std::string::npos) << "tracks above are marked: " << rows[5];
    EXPECT_NE(rows[21].find("*Center"), std::string::npos) << "the menu of a pass stays";

    tmux.run("resize-window -t kol -x 80 -y 50");
    ASSERT_TRUE(shows("00 first")) << pane();
    rows = lines_of(settled());
    ASSERT_GE(rows.size(), 50u);
    EXPECT_NE(rows[44].find("39 last"), std::string::npos);
    EXPECT_EQ(rows[5].find("↑"), std::string::npos) << "nothing is scrolled away";
    EXPECT_NE(rows[47].find("*Center"), std::string::npos) << "the pass still runs";
    keys("Space");
    quit();
    EXPECT_EQ(dir.read("err.txt"), "");
}

// Below 80 x 24 a notice says how to leave; the keys still work.
TEST_F(KolViewport, ATooSmallTerminalSaysHowToQuit) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 60, long_song()));
    ASSERT_TRUE(tmux.new_session("kol", 70, 20, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    keys("'cd " + dir.dir().string() + " && KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() +
         " song; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(shows("Keys still work")) << pane();
    EXPECT_NE(pane().find("Alt+X then Y"), std::string::npos) << pane();
    EXPECT_NE(pane().find("at least 80 x 24"), std::string::npos) << pane();
    keys("M-x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("y");
    ASSERT_TRUE(shows("FINISHED")) << pane();
}

}  // namespace
}  // namespace kolm_e2e
