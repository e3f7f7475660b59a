// kol in a real terminal, as a person uses it: start on a song, play, stop,
// quit with Alt+X and Y; afterwards the shell's terminal is as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/pty_pair.h"
#include "support/tmux_server.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using kolm_test::wait_until;

class KolTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    }
    std::string pane() const { return tmux.capture("kol"); }
    void keys(const std::string& k) const { tmux.send_keys("kol", k); }
    kolm_test::TmuxServer tmux{"kolmain"};
};

TEST_F(KolTmux, StartPlayStopQuitLeavesTheTerminalClean) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 200, {one_note_per_beat("keys", 1, 60, 400)}));
    ASSERT_TRUE(tmux.new_session("kol", 80, 50, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    keys("'cd " + dir.dir().string() + " && stty -a > before.txt' Enter");
    keys("'KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() + " song; stty -a > after.txt; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(wait_until([&] { return pane().find("tempo:200") != std::string::npos; }, 8000)) << pane();

    keys("Space");
    ASSERT_TRUE(wait_until([&] { return !lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty(); }, 8000))
        << "no note played\n" << pane();
    keys("Space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("M-x");
    ASSERT_TRUE(wait_until([&] { return pane().find("Do you really want to exit now ?") != std::string::npos; }, 5000))
        << pane();
    keys("y");
    ASSERT_TRUE(wait_until([&] { return pane().find("FINISHED") != std::string::npos; }, 8000)) << pane();

    const std::string shown = pane();
    EXPECT_NE(shown.find("Oooh, my poor ear!"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("tempo:"), std::string::npos) << "the program's screen is gone\n" << shown;
    EXPECT_EQ(dir.read("before.txt"), dir.read("after.txt")) << "terminal modes restored";
}

// The window closed during a recording pass: the take is kept as if the
// answer had been yes, and the song goes to its rescue file.
TEST_F(KolTmux, AWindowClosedWhileRecordingKeepsTheTake) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 200, {one_note_per_beat("keys", 1, 60, 8)}));
    kolm_test::PtyPair cable;
    ASSERT_TRUE(cable.ok());
    ASSERT_TRUE(tmux.new_session("kol", 80, 50,
                                 "cd " + dir.dir().string() + " && exec env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 KOLMMIDI=raw:" +
                                     cable.path() + " KOLMAUDIO=none " + kol_path() + " song 2>err.txt"));
    ASSERT_TRUE(wait_until([&] { return pane().find("tempo:200") != std::string::npos; }, 8000)) << pane();
    keys("C-r");
    ASSERT_TRUE(wait_until([&] { return pane().find("Press SPACE to record") != std::string::npos; }, 5000))
        << pane();
    keys("Space");
    // Past the count-down of 4 beats (1.2 s at tempo 200), three notes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    for (int i = 0; i < 3; ++i) {
        cable.send({0x90, 0x3E, 0x64});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cable.send({0x80, 0x3E, 0x40});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tmux.run("kill-session -t kol");
    const auto rescue = dir / "song.rescue.kol";
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(rescue); }, 8000)) << dir.read("err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // written whole and renamed in place
    int played = 0;
    for (const TestEvent& e : read_track(rescue.string(), 0))
        if (e.status == 0x90 && e.data1 == 0x3E) ++played;
    EXPECT_EQ(played, 3) << dir.read("err.txt");
}

TEST_F(KolTmux, TheNoteViewCursorMovesOntoNotesWithTheTerminalsKeys) {
    Scratch dir;
    TestTrack t{"keys", 1, 4, {{1, 96, 0x90, 62, 100}, {2, 0, 0x80, 62, 64}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {t}));
    ASSERT_TRUE(tmux.new_session("kol", 80, 50, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    keys("'cd " + dir.dir().string() + " && KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() + " song' Enter");
    ASSERT_TRUE(wait_until([&] { return pane().find("tempo:120") != std::string::npos; }, 8000)) << pane();
    keys("N");
    ASSERT_TRUE(wait_until([&] { return pane().find("NOTE VIEW") != std::string::npos; }, 5000)) << pane();
    // The key window centres on the note: the cursor key is 62.
    ASSERT_TRUE(wait_until([&] { return pane().find("ins  0000:000 0000:048 062") != std::string::npos; }, 5000))
        << pane();
    keys("C-Right Right Right");
    ASSERT_TRUE(wait_until([&] { return pane().find("cur  0001:096 0000:097 062 100 064 01") != std::string::npos; },
                           5000))
        << pane();
    keys("Up Tab");  // off the note's key, and back to it by Tab
    ASSERT_TRUE(wait_until([&] { return pane().find("cur  0001:096") != std::string::npos; }, 5000)) << pane();
    keys("Down Down");
    ASSERT_TRUE(wait_until([&] { return pane().find("ins  0001:096 0000:048 060") != std::string::npos; }, 5000))
        << pane();
    keys("M-x");
    ASSERT_TRUE(wait_until([&] { return pane().find("Do you really want to exit now ?") != std::string::npos; }, 5000));
    keys("y");
}

}  // namespace
}  // namespace kolm_e2e
