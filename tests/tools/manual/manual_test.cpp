// kolhelp's manual: decoding, the table of contents, search, and the viewer's keys.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/term/key_script.h"
#include "platform/term/scripted_keys.h"
#include "shared/config/config_defaults.h"
#include "tools/manual/manual_text.h"
#include "tools/manual/manual_viewer.h"

namespace tools::manual {
namespace {

using namespace shared::screen;

// The vertical bar of code page 437. A title is the text between two of them at the start of a
// line.
const std::string MARK = "\xB3";

std::string titled(int n) {
    std::string t;
    for (int i = 1; i <= n; ++i) t += "+--+\n" + MARK + "Chapter " + std::to_string(i) + MARK + "\ntext " + std::to_string(i) + "\n";
    return t;
}

TEST(ManualText, DecodingLineEndsTabsAndUtf8) {
    // The tab after "b" fills up to column 8, hence seven blanks. Text from the 0x1A on is
    // dropped, as that byte ends the file.
    EXPECT_EQ(decode_manual("a\r\nb\tc\r\n\x1Arest"), "a\nb       c\n");
    EXPECT_EQ(decode_manual("\xE2\x94\x82Title\xE2\x94\x82 caf\xC3\xA9 \xE2\x82\xAC"), MARK + "Title" + MARK + " caf\x82 ?")
        << "UTF-8 becomes code page 437; what it lacks becomes ?";
    EXPECT_EQ(decode_manual("\xB3" "T\xB3"), MARK + "T" + MARK) << "code page 437 stays as it is";
}

TEST(ManualText, ContentsFromTheTitleMarks) {
    const ManualText plain("no marks here\nat all\n");
    ASSERT_EQ(plain.contents().size(), 1u);
    EXPECT_EQ(plain.contents()[0].title, "TOP");

    const ManualText first(MARK + "First" + MARK + "\nbody\n" + "\n+--+\n" + MARK + "Second" + MARK + "\n");
    ASSERT_EQ(first.contents().size(), 3u);
    EXPECT_EQ(first.contents()[1].line, -1) << "a title on the first line";
    EXPECT_EQ(first.contents()[1].title, "First");
    EXPECT_EQ(first.contents()[2].line, 3) << "the line before the title's";

    const ManualText longer(MARK + std::string(100, 't'));
    EXPECT_EQ(longer.contents()[1].title.size(), 79u) << "closed at 79 characters";
    // The 49 entries include TOP, so only 48 of the 60 chapters get one.
    EXPECT_EQ(ManualText(titled(60)).contents().size(), 49u);
}

TEST(ManualText, SearchIgnoresCaseFromTheNextLine) {
    const ManualText m("Note one\nNOTE two\nnote three\nnothing\n");
    EXPECT_EQ(m.find("note", -1), 0);
    EXPECT_EQ(m.find("note", 0), 1);
    EXPECT_EQ(m.find("nOtE", 1), 2);
    EXPECT_EQ(m.find("note", 2), -1);
    EXPECT_EQ(m.find("", -1), -1) << "an empty string finds nothing";
}

// Runs a viewer on an in-memory screen. A test calls open() first, then passes keys to key() and
// reads the result back from the screen cells. The members are declared in the order they are
// built, so the viewer is destroyed before the keyboard, keys and manual it was made from.
class Viewer : public ::testing::Test {
protected:
    // The script holds only the keys that the viewer reads by itself, such as the answer to a
    // search prompt; the others go straight to key(). The function must return void because it
    // uses ASSERT_TRUE.
    void open(const std::string& text, const std::string& script = "") {
        manual = std::make_unique<ManualText>(text);
        std::vector<platform::term::ScriptItem> items;
        platform::term::ScriptError e;
        ASSERT_TRUE(platform::term::parse_key_script(script, items, e)) << e.message;
        keys = std::make_unique<platform::term::ScriptedKeySource>(std::move(items), nullptr);
        keyboard = std::make_unique<Keyboard>(*keys);
        viewer = std::make_unique<ManualViewer>(*manual, config, screen, *keyboard);
        viewer->start();
    }
    std::string row(int r, int col = 0, int n = 80) const {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>(cell_char(screen.surface().get(cell_index(col + i, r))));
        // Trailing blanks are cut. On a blank row find_last_not_of returns npos, npos + 1 wraps to
        // 0, and the result is empty.
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
    std::uint8_t attr(int col, int r) const { return cell_attr(screen.surface().get(cell_index(col, r))); }

    shared::config::ConfigBlock config = shared::config::shipped_config();
    Screen screen;
    std::unique_ptr<ManualText> manual;
    std::unique_ptr<platform::term::ScriptedKeySource> keys;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<ManualViewer> viewer;
};

TEST_F(Viewer, ContentsPagesKeepTheSelectionOnTheScreen) {
    open(titled(29));  // TOP and 29 chapters: 30 entries
    EXPECT_EQ(row(0), "KOLM USER'S MANUAL VIEWER");
    EXPECT_EQ(row(2), "0000 TOP");
    EXPECT_EQ(row(3), "0000 Chapter 1");
    EXPECT_EQ(attr(5, 2), config.A_PARAMHI()) << "the selected entry";
    // A page in the contents is 5 entries, not a screenful. Six of them would reach 30, so the
    // selection stops at 29, the last entry.
    viewer->key(key::PGDOWN);
    EXPECT_EQ(viewer->selected(), 5);
    EXPECT_EQ(viewer->first_shown(), 0);
    for (int i = 0; i < 5; ++i) viewer->key(key::PGDOWN);
    EXPECT_EQ(viewer->selected(), 29);
    // Rows 2 to 24 show 23 entries, so with entry 29 on the last row the first one shown is 29 -
    // 22 = 7.
    EXPECT_EQ(viewer->first_shown(), 7) << "the window followed the selection";
    EXPECT_EQ(attr(5, 2 + 29 - 7), config.A_PARAMHI());
    viewer->key(key::HOME);
    EXPECT_EQ(viewer->first_shown(), 0);
    EXPECT_EQ(row(24), "0063 Chapter 22");
}

TEST_F(Viewer, TextModeMovesAndComesBack) {
    open(MARK + "Only" + MARK + "\nline 1\nline 2\nline 3\n");
    viewer->key(key::DOWN);
    viewer->key(key::ENTER);  // line -1 opens line 0
    EXPECT_TRUE(viewer->in_text());
    EXPECT_EQ(row(0), "Line:0000");
    EXPECT_EQ(row(2), MARK + "Only" + MARK);
    viewer->key(key::END);
    EXPECT_EQ(row(2), "line 3") << "the last line at the top";
    EXPECT_EQ(row(3), "");
    viewer->key(key::PGDOWN);
    EXPECT_EQ(viewer->position(), 3);
    viewer->key(key::PGUP);
    EXPECT_EQ(viewer->position(), 0);
    viewer->key(key::ESC);
    EXPECT_FALSE(viewer->in_text());
    EXPECT_EQ(row(0), "KOLM USER'S MANUAL VIEWER");
    EXPECT_EQ(row(3), "-001 Only");
    EXPECT_FALSE(viewer->key(key::ESC)) << "Esc in the contents leaves";
}

TEST_F(Viewer, SearchHitAndMiss) {
    // The two quoted strings answer two prompts. The second prompt still holds the first string,
    // so typing x makes it "tempox", which is not in the text.
    open("intro\nthe Tempo line\nmore\nagain tempo\n", "\"TEMPO\" ENTER \"x\" ENTER");
    viewer->key(289);  // Alt+F
    EXPECT_TRUE(viewer->in_text());
    EXPECT_EQ(viewer->position(), 1);
    viewer->key(286);  // Alt+A: again, from the next line
    EXPECT_EQ(viewer->position(), 3);
    viewer->key(286);
    EXPECT_EQ(viewer->position(), 3) << "nothing moves";
    EXPECT_EQ(row(0, 30, 50), "String not found...");
    viewer->key(289);  // "tempox"
    EXPECT_EQ(row(0, 30, 50), "String not found...");
    EXPECT_FALSE(viewer->key(301)) << "Alt+X leaves";
}

}  // namespace
}  // namespace tools::manual

namespace tools::manual {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shipped manual and the help file made from it (data/make_help.py):
// the help file fits the Help view whole, and it is the manual's text.
TEST(ShippedManual, TheHelpFileFollowsTheManualAndFitsTheHelpView) {
    const ManualText manual(decode_manual(read_all(KOLM_DATA_DIR "/KOL.TXT")));
    const std::string help = read_all(KOLM_DATA_DIR "/KOL.HLP");
    // Without this check a manual with no titles would pass the title loop below without testing
    // anything.
    ASSERT_GT(manual.contents().size(), 10u);
    // 62 * 512 is 31744, so the help file may have at most 31742 bytes.
    EXPECT_LT(help.size() + 1, 62u * 512) << "the Help view reads at most 62 blocks";
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 78u) << line;
        // Bytes above 127 fail whether char is signed or not: they are either negative or too
        // large. Tabs and carriage returns fail as well.
        for (char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << "plain ASCII: " << line;
    }
    // Entry 0 is TOP, which is not a title taken from the text, so the loop starts at 1.
    for (std::size_t i = 1; i < manual.contents().size(); ++i) {
        std::string title = manual.contents()[i].title;
        title = title.substr(1, title.size() - 2);  // the blanks inside the bars
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which code page 437 letters have where char is signed.
        for (char& ch : title) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The newline makes the title match only at the end of a line.
        EXPECT_NE(help.find(title + "\n"), std::string::npos) << "run data/make_help.py: " << title;
    }
}

}  // namespace
}  // namespace tools::manual
