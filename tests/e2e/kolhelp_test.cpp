// kolhelp as a user meets it: the shipped manual from any directory, a small
// manual through KOLMTXT (contents, a chapter, a search hit and a miss,
// compared with tests/data/e2e/kolhelp_*; KOLM_ACCEPT=1 rewrites them), the
// failures before the screen is used, and once in a real terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/golden_file.h"
#include "support/tmux_server.h"
#include "platform/files/whole_file.h"
#include "shared/config/config_image.h"
#include "kol_run.h"

namespace kolm_e2e {
namespace {

std::string kolhelp_path() { return KOLM_BIN_DIR "/kolhelp"; }

// Writes the key script into the scratch directory and runs kolhelp there, so keys.txt and a
// manual named in KOLMTXT are found by their bare names. KOLMSCREEN points at the same directory,
// which is why the tests read their snapshots back through dir. Tests that need another manual
// append KOLMTXT to env.
RunSpec kolhelp_spec(const Scratch& dir, const std::string& keys) {
    dir.write("keys.txt", keys);
    RunSpec spec;
    spec.program = kolhelp_path();
    spec.cwd = dir.dir().string();
    spec.env = {"KOLMKEYS=keys.txt", "KOLMSCREEN=" + dir.dir().string(), "KOLMTERM=none"};
    return spec;
}

// Two chapters with their title boxes, in code page 437.
const std::string SMALL_MANUAL =
    "A small manual\r\n"
    "\r\n"
    "+------------+\r\n"
    "\xB3 First part \xB3\r\n"
    "+------------+\r\n"
    "Play the notes.\r\n"
    "+-------------+\r\n"
    "\xB3 Second part \xB3\r\n"
    "+-------------+\r\n"
    "The NOTE view\tand the tempo.\r\n";

TEST(Kolhelp, ContentsChapterSearchHitAndMiss) {
    Scratch dir;
    dir.write("small.txt", SMALL_MANUAL);
    RunSpec spec = kolhelp_spec(dir, "@snap kolhelp_contents\n"
                                     "DOWN ENTER @snap kolhelp_chapter\n"
                                     "aF \"note\" ENTER @snap kolhelp_hit\n"
                                     "aF \"violin\" ENTER @snap kolhelp_miss\n"
                                     "aX\n");
    spec.env.push_back("KOLMTXT=small.txt");
    const RunResult r = run(spec);
    // A run that hung has no meaningful status and may lack snapshots, so this check is fatal and
    // comes first.
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Memory: "), std::string::npos) << r.out;
    const std::string golden = std::string(KOLM_TEST_DATA) + "/e2e/";
    // Each @snap leaves two files, the characters in .txt and the colours in .attr, so the four
    // snapshots make eight comparisons.
    for (const std::string name : {"kolhelp_contents", "kolhelp_chapter", "kolhelp_hit", "kolhelp_miss"})
        for (const std::string ext : {".txt", ".attr"})
            kolm_test::expect_golden_lines(golden + name + ext, dir.read(name + ext), name + ext);
}

TEST(Kolhelp, TheShippedManualFromAnyDirectory) {
    Scratch dir;  // no KOL.TXT here
    const RunResult r = run(kolhelp_spec(dir, "@snap contents END ENTER @snap last aX\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> contents = lines_of(dir.read("contents.txt"));
    ASSERT_GT(contents.size(), 5u);
    EXPECT_EQ(contents[0].rfind("KOLM USER'S MANUAL VIEWER", 0), 0u);
    EXPECT_NE(dir.read("contents.txt").find("Keyboard macros"), std::string::npos) << dir.read("contents.txt");
    // End and Enter open the last chapter: its title heads the page.
    std::string last_title;
    // Rows 0 and 1 are the heading and the bar, so titles start at row 2. Each row that isn't
    // blank overwrites last_title, which leaves the lowest entry on the screen when the loop ends.
    // Inside the loop r is a row number and hides the RunResult.
    for (std::size_t r = 2; r < 25 && r < contents.size(); ++r) {
        // Titles start in column 5. The size test comes first because substr throws when its start
        // lies beyond the end of the string. Trailing blanks are cut, since the chapter page need
        // not pad the title the same way: in "Tempo   " the last non-blank is at 4, so 5
        // characters are kept.
        const std::string title = contents[r].size() > 5 ? contents[r].substr(5) : "";
        if (title.find_first_not_of(' ') != std::string::npos) last_title = title.substr(0, title.find_last_not_of(' ') + 1);
    }
    ASSERT_FALSE(last_title.empty());
    EXPECT_NE(dir.read("last.txt").find(last_title), std::string::npos) << last_title << "\n" << dir.read("last.txt");
}

TEST(Kolhelp, AMissingManualIsSaidBeforeTheScreen) {
    Scratch dir;
    RunSpec spec = kolhelp_spec(dir, "aX\n");
    // The scratch directory holds only keys.txt, so this name can't be opened there.
    spec.env.push_back("KOLMTXT=nowhere.txt");
    const RunResult r = run(spec);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("Unable to open nowhere.txt ..."), std::string::npos) << r.out;
}

// kolhelp carries its own settings block, which the configurator patches:
// the colours of a patched copy are the ones it shows.
TEST(Kolhelp, ItsColoursComeFromItsOwnSettingsBlock) {
    Scratch dir;
    std::vector<std::uint8_t> image;
    ASSERT_EQ(platform::files::read_file(kolhelp_path(), image), 0);
    const auto marker = shared::config::config_marker();
    const auto at = shared::config::find_marker(image, marker);
    ASSERT_TRUE(at) << "no settings block in kolhelp";
    // The search restarts one byte after the first marker, so it covers the rest of the image. A
    // second marker would leave it open which block a patch has to change.
    EXPECT_FALSE(shared::config::find_marker(std::span(image).subspan(*at + 1), marker)) << "a second marker";
    // The result is the offset of the block within the image. It serves twice, to copy the
    // settings out and to put the patched ones back in the same place.
    const auto block = shared::config::locate_config_block(image);
    ASSERT_TRUE(block);
    shared::config::ConfigBlock patched;
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(*block), shared::config::CONFIG_BLOCK_SIZE,
                patched.bytes().begin());
    // The two values differ from each other, so the checks below can tell which setting coloured
    // which part of the screen.
    patched.set_A_GEN(0x1E);
    patched.set_A_PARAMHI(0x4F);
    // The bytes are overwritten in place: the image keeps its length and nothing after the block
    // moves, which an executable needs in order to still run.
    std::copy(patched.bytes().begin(), patched.bytes().end(), image.begin() + static_cast<std::ptrdiff_t>(*block));
    ASSERT_EQ(platform::files::write_file_atomic((dir / "kolhelp").string(), image), 0);
    // The copy is written as plain data, so it is given execute permission before it is started.
    std::filesystem::permissions(dir / "kolhelp", std::filesystem::perms::owner_all);

    dir.write("small.txt", SMALL_MANUAL);
    RunSpec spec = kolhelp_spec(dir, "@snap colours aX\n");
    // Replaces the built kolhelp that kolhelp_spec put in, so that the patched copy is the one
    // that runs.
    spec.program = (dir / "kolhelp").string();
    spec.env.push_back("KOLMTXT=small.txt");
    const RunResult r = run(spec);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> attrs = lines_of(dir.read("colours.attr"));
    ASSERT_GT(attrs.size(), 3u);
    // Each screen cell takes two hex digits in the .attr file, so 0x4F appears as "4F". The check
    // on row 3 reads from digit 10, which is column 5, where the titles start; row 2 holds the
    // first entry, the one selected at the start.
    EXPECT_EQ(attrs[0].substr(0, 2), "4F") << "the heading in A_PARAMHI";
    EXPECT_EQ(attrs[1].substr(0, 2), "1E") << "the bar in A_GEN";
    EXPECT_EQ(attrs[3].substr(10, 2), "1E") << "an entry not selected in A_GEN";
}

TEST(Kolhelp, InARealTerminal) {
    if (!kolm_test::TmuxServer::available()) GTEST_SKIP() << "tmux is not installed";
    kolm_test::TmuxServer tmux{"kolhelp"};
    Scratch dir;
    dir.write("small.txt", SMALL_MANUAL);
    // KOLMTERM and KOLMKEYS are removed from the shell's environment, so values set for the test
    // run can't replace the real terminal and keyboard here.
    ASSERT_TRUE(tmux.new_session("help", 80, 30, "env -u KOLMTERM -u KOLMKEYS LANG=C.UTF-8 sh"));
    auto pane = [&] { return tmux.capture("help"); };
    tmux.send_keys("help", "'cd " + dir.dir().string() + " && KOLMTXT=small.txt " + kolhelp_path() +
                               "; echo FIN\"\"ISHED' Enter");
    ASSERT_TRUE(kolm_test::wait_until([&] { return pane().find("Second part") != std::string::npos; }, 8000))
        << pane();
    EXPECT_NE(pane().find("KOLM USER'S MANUAL VIEWER"), std::string::npos) << pane();
    tmux.send_keys("help", "Down Down Enter");
    ASSERT_TRUE(kolm_test::wait_until([&] { return pane().find("Line:0006") != std::string::npos; }, 5000))
        << pane();
    // Byte B3 of code page 437 is the vertical bar U+2502, which is E2 94 82 in UTF-8.
    EXPECT_NE(pane().find("\xE2\x94\x82 Second part \xE2\x94\x82"), std::string::npos) << "the bars in UTF-8\n" << pane();
    tmux.send_keys("help", "M-x");
    ASSERT_TRUE(kolm_test::wait_until([&] { return pane().find("FINISHED") != std::string::npos; }, 5000)) << pane();
    EXPECT_NE(pane().find("Memory:"), std::string::npos) << pane();
    EXPECT_EQ(pane().find("Line:0006"), std::string::npos) << "the viewer's screen is gone\n" << pane();
}

}  // namespace
}  // namespace kolm_e2e
