// kol in a real terminal, as a person uses it: start on a song, play, stop,
// quit with Alt+X and Y; afterwards the shell's terminal is as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/tmux_server.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using kolm_test::wait_until;

// Works kol inside a tmux session and judges it by the text of the pane and the MIDI log, so keys
// arrive as a terminal sends them and the shell is still there to inspect afterwards. Each test
// writes a song, opens a session with a plain shell, types the command line, and then alternates
// keys with wait_until. That waiting sets the pace: a key sent before the expected text appears
// could reach the wrong screen. Without tmux, SetUp skips the tests.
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
    // Drops any KOLMTERM and KOLMKEYS inherited from the caller and fixes the locale, so the
    // result does not depend on who runs the test.
    ASSERT_TRUE(tmux.new_session("kol", 80, 50, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    keys("'cd " + dir.dir().string() + " && stty -a > before.txt' Enter");
    // The typed line shows FIN""ISHED while the shell prints FINISHED, so the later search cannot
    // match the echoed command. The semicolons run stty whatever status kol returns.
    keys("'KOLMMIDI=log:midi.log KOLMAUDIO=none " + kol_path() + " song; stty -a > after.txt; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(wait_until([&] { return pane().find("tempo:200") != std::string::npos; }, 8000)) << pane();

    keys("Space");
    // Note-on, channel 1, key 60 (3C in hex): the note written into the song.
    ASSERT_TRUE(wait_until([&] { return !lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty(); }, 8000))
        << "no note played\n" << pane();
    keys("Space");
    // Nothing on the screen is awaited after the stop, so a fixed delay stands in for it.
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
    // Beat 1, tick 96, key 62, velocity 100 and release 64 are the values written into the track
    // above.
    ASSERT_TRUE(wait_until([&] { return pane().find("cur  0001:096 0000:097 062 100 064 01") != std::string::npos; },
                           5000))
        << pane();
    keys("Up Tab");  // off the note's key, and back to it by Tab
    ASSERT_TRUE(wait_until([&] { return pane().find("cur  0001:096") != std::string::npos; }, 5000)) << pane();
    // Two keys down from 62 is 60, where no note lies, so the line changes from cur back to ins.
    keys("Down Down");
    ASSERT_TRUE(wait_until([&] { return pane().find("ins  0001:096 0000:048 060") != std::string::npos; }, 5000))
        << pane();
    keys("M-x");
    ASSERT_TRUE(wait_until([&] { return pane().find("Do you really want to exit now ?") != std::string::npos; }, 5000));
    keys("y");
}

}  // namespace
}  // namespace kolm_e2e
