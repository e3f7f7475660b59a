// Screen dumps and the headless session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/term/screen_dump.h"
#include "platform/term/term_session.h"
#include "headless_fixture.h"
#include "shared/screen/glyphs.h"

namespace platform::term {
namespace {

using namespace shared::screen;

// A file that cannot be opened reads as an empty string, so a missing dump fails the comparison of
// its first characters.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ScreenDump, TextAndAttributesHaveFiftyLinesOfEighty) {
    Screen s;
    s.put_cell_at('K', 0x2F, 0, 0);
    s.put_cell_at(glyph::LIGHT_VERTICAL, 0x70, 79, 49);
    s.put_cell_at(0x1A, 0x7E, 1, 0);
    std::string text = dump_text(s.surface());
    std::string attrs = dump_attributes(s.surface());
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) ++n;
    EXPECT_EQ(n, 50);
    // Five bytes: K, the arrow for 0x1A, which takes three in UTF-8, and the blank of an untouched
    // cell.
    EXPECT_EQ(text.substr(0, 5), "K\u2192 ");
    EXPECT_EQ(text.substr(text.size() - 4), "\u2502\n");
    // A line holds two hex digits for each of its 80 cells and a newline, 161 bytes.
    EXPECT_EQ(attrs.size(), 50u * 161u);
    // Cells 0 and 1 have the attributes set above; 07 is what a cell nobody wrote to carries.
    EXPECT_EQ(attrs.substr(0, 6), "2F7E07");
    EXPECT_EQ(attrs.substr(attrs.size() - 3), "70\n");
}

class HeadlessSession : public HeadlessFixture {
protected:
    HeadlessSession() : HeadlessFixture("kolm_session_") {}
    void SetUp() override {
        HeadlessFixture::SetUp();
        env.screen_dir = dir.string();
    }
};

TEST_F(HeadlessSession, ScriptSnapsAndTheExitDump) {
    // The @ commands run while the session looks for the next key. The snap falls in the second
    // wait_key, after "a" is drawn and before "b" is, and the save in the third, which then finds
    // the script used up.
    script("\"a\" @snap first \"b\" @save song\n");
    Screen screen;
    std::string error;
    auto session = TermSession::open(&screen, env, {}, error);
    ASSERT_TRUE(session) << error;
    EXPECT_TRUE(session->headless());
    std::string saved;
    session->set_save_hook([&](const std::string& path) { saved = path; });
    KeyCode k = session->keyboard().wait_key(false);
    screen.put_char_at(static_cast<std::uint8_t>(k), 0, 0);
    k = session->keyboard().wait_key(false);
    screen.put_char_at(static_cast<std::uint8_t>(k), 1, 0);
    EXPECT_EQ(session->keyboard().wait_key(false), NO_MORE_KEYS);
    EXPECT_EQ(saved, (dir / "song.kol").string());
    // close writes the exit dump, so the files are read after it. exit.txt has both letters where
    // first.txt has a blank after the first.
    session->close();
    EXPECT_EQ(read(dir / "first.txt").substr(0, 2), "a ");
    EXPECT_EQ(read(dir / "exit.txt").substr(0, 2), "ab");
    EXPECT_TRUE(std::filesystem::exists(dir / "exit.attr"));
}

TEST_F(HeadlessSession, BadScriptIsReportedWithItsLine) {
    script("UP\nNOSUCHKEY\n");
    Screen screen;
    std::string error;
    EXPECT_FALSE(TermSession::open(&screen, env, {}, error));
    // The script's first line is a good key, so the error must count lines and name the second.
    EXPECT_NE(error.find(":2: unknown key \"NOSUCHKEY\""), std::string::npos) << error;
}

TEST_F(HeadlessSession, NoScriptNoTerminalMeansNoKeys) {
    Screen screen;
    std::string error;
    auto session = TermSession::open(&screen, env, {}, error);
    ASSERT_TRUE(session) << error;
    // With nothing to read from, the waiting call must return as well, or a headless run would
    // hang here.
    EXPECT_EQ(session->keyboard().wait_key(), NO_MORE_KEYS);
    EXPECT_EQ(session->keyboard().read_key(), NO_MORE_KEYS);
}

}  // namespace
}  // namespace platform::term
