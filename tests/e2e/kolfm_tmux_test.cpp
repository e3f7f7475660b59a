// kolfm in a real terminal: the function keys arrive as the terminal sends
// them, F2 saves, the quit question asks twice; the shell's terminal is as it
// was afterwards.
#include <gtest/gtest.h>

#include "support/tmux_server.h"
#include "kol_run.h"

namespace kolm_e2e {
namespace {

using kolm_test::wait_until;

// One pass through the editor, where each wait_until has to succeed before the next keys go out,
// so no key arrives while an earlier screen is still being drawn.
TEST(KolfmTmux, EditSaveQuitInATerminal) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    kolm_test::TmuxServer tmux("kolfm");
    auto pane = [&] { return tmux.capture("fm"); };
    // Quoted text in k is typed as it stands, while bare words such as Enter, F2 or M-x are sent
    // as keys.
    auto keys = [&](const std::string& k) { tmux.send_keys("fm", k); };
    Scratch dir;
    ASSERT_TRUE(tmux.new_session("fm", 80, 50, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    keys("'cd " + dir.dir().string() + " && stty -a > before.txt' Enter");
    // The shell joins FIN"" and ISHED, so the word FINISHED is not in the typed command line and
    // shows up only once kolfm has ended and echo has run.
    keys("'KOLMMIDI=none KOLMAUDIO=none " KOLM_BIN_DIR "/kolfm -obank.cmf; stty -a > after.txt; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(wait_until([&] { return pane().find("o:bank.cmf") != std::string::npos; }, 8000)) << pane();
    keys("Down F6 F2");
    ASSERT_TRUE(wait_until([&] { return pane().find("Instruments saved in bank.cmf.") != std::string::npos; }, 5000))
        << pane();
    EXPECT_NE(pane().find(" 001 1 0 1 0 01"), std::string::npos) << pane();  // A of instrument 1 on
    keys("F1");
    ASSERT_TRUE(wait_until([&] { return pane().find("F9 : change the midi thru channel.") != std::string::npos; }, 5000))
        << pane();
    keys("Space M-x");
    ASSERT_TRUE(wait_until([&] { return pane().find("Press aX again to confirm.") != std::string::npos; }, 5000))
        << pane();
    keys("M-x");
    ASSERT_TRUE(wait_until([&] { return pane().find("FINISHED") != std::string::npos; }, 8000)) << pane();
    EXPECT_NE(pane().find("KOLMFM 1.0"), std::string::npos) << pane();
    // The typed command holds "-obank.cmf" without a colon, so this text can come only from the
    // editor's own screen.
    EXPECT_EQ(pane().find("o:bank.cmf"), std::string::npos) << "the editor's screen is gone\n" << pane();
    EXPECT_EQ(dir.read("before.txt"), dir.read("after.txt")) << "terminal modes restored";
    EXPECT_EQ(dir.read("bank.cmf").size(), 2142u);
}

}  // namespace
}  // namespace kolm_e2e
