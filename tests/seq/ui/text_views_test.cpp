// The Info, Look and Help views: the notes editor, the track statistics and
// the help file, drawn by the display pass.
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "seq/files/text_slot.h"
#include "seq/ui/notes_text.h"
#include "seq/ui/text_views.h"
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Drives the views with single key presses on the demo song and reads the outcome from the notes
// text, the view state and the screen rows. When a test changes the shown text or track directly
// and not by a key, it sets ui.redraw and runs pass() before it goes on. Answers to a prompt are
// loaded with keys() before the key that opens it. Help and template files are written to a
// temporary directory before the key press that reads them.
class TextViews : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
        pass();
    }
    std::string notes() const { return std::string(files::slot_text(song, song::SLOT_NOTES)); }
    // A failed ASSERT returns from this helper but lets the calling test run on.
    void set_notes(const std::string& t) { ASSERT_TRUE(files::set_slot_text(song, song::SLOT_NOTES, t)); }
    void info() {
        press('I');
        pass();
    }
    void type(const std::string& s) {
        for (char ch : s) press(static_cast<unsigned char>(ch));
    }
};

TEST_F(TextViews, NotesTypingSplittingAndJoining) {
    info();
    EXPECT_EQ(trimmed(3), "INFO VIEW     Line     Col   Size");
    EXPECT_EQ(trimmed(MESSAGE_ROW), "^F1:include a file - ^F2:insert date/time - ESC:quit");
    type("hello world");
    press(key::HOME);
    for (int i = 0; i < 5; ++i) press(key::RIGHT);
    press(key::ENTER);  // splits at the cursor
    EXPECT_EQ(notes(), "hello\n world");
    EXPECT_EQ(trimmed(6), "hello");
    EXPECT_EQ(trimmed(7), " world");
    press(key::UP);
    press(key::END);
    press(key::DEL);  // joins the next line
    EXPECT_EQ(notes(), "hello world");
    press(key::CTRL_Y);
    EXPECT_EQ(notes(), "");
    EXPECT_EQ(ui.info.column, 0);
}

TEST_F(TextViews, LinesStayWithin78Characters) {
    set_notes(std::string(78, 'a') + "\n" + std::string(10, 'b'));
    info();
    press(key::END);  // the cursor stops at column 77
    type("x");
    EXPECT_EQ(text_line(notes(), 0).length, 78u) << "typing in a full line keeps it at 78";
    set_notes(std::string(70, 'a') + "\n" + std::string(10, 'b'));
    // set_notes() goes around the editor, so the view is told to redraw before the next keys rely
    // on it.
    ui.redraw = REDRAW_ALL;
    pass();
    press(key::UP);
    press(key::END);
    press(key::DEL);
    EXPECT_EQ(notes(), std::string(70, 'a') + "\n" + std::string(10, 'b')) << "a join past 78 is refused";
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Unable to join: the line would be longer than 78 characters");
    press(key::DOWN);
    press(key::HOME);
    press(key::BACKSP);
    EXPECT_EQ(text_line_count(notes()), 2) << "Backspace at the line's start is refused the same way";
    // The refused Backspace left the cursor at the start of the b line. Two deletions shorten it
    // to 8, and 70 + 8 is exactly 78, where 70 + 10 was over.
    press(key::DEL);
    press(key::DEL);
    press(key::UP);
    press(key::END);
    press(key::DEL);
    EXPECT_EQ(notes(), std::string(70, 'a') + std::string(8, 'b')) << "a join to 78 fits";
}

TEST_F(TextViews, DateAndTimeAndScrolling) {
    services.clock = {4, 3, 2026, 5, 6, 7};
    info();
    press(key::CTRL_F1 + 1);
    EXPECT_EQ(notes(), "04/03/2026 05:06:07");
    EXPECT_EQ(ui.info.column, 19);
    std::string many;
    for (int i = 0; i < 60; ++i) many += "line " + std::to_string(i) + "\n";
    set_notes(many);
    ui.info = {};
    ui.redraw = REDRAW_ALL;
    pass();
    for (int i = 0; i < 39; ++i) press(key::DOWN);
    EXPECT_EQ(ui.info.first_shown, 10) << "the 40th line scrolls the text by 10";
    EXPECT_EQ(trimmed(6), "line 10");
    EXPECT_EQ(text(4, 15, 5), "40:61");
    press(key::CTRL_HOME);
    EXPECT_EQ(ui.info.first_shown, 0);
}

TEST_F(TextViews, IncludeATemplateBeforeTheCursorLine) {
    const kolm_test::TempDir dir = kolm_test::TempDir::for_test("kolm");
    // CR LF line ends and a 0x1A, as in DOS text files: the notes get plain line feeds and nothing
    // from the 0x1A on.
    dir.write("song.tpl", "Title :\r\nTempo :\r\n\x1Aignored");
    set_notes("first\nsecond");
    info();
    press(key::DOWN);
    // Loaded before ^F1, because the prompt opens and reads its answer inside that key press.
    keys("\"" + (dir / "song").string() + "\" ENTER");  // the extension may be left out
    press(key::CTRL_F1);
    EXPECT_EQ(notes(), "first\nTitle :\nTempo :\nsecond");
    EXPECT_EQ(ui.current_view, VIEW_INFO);
    keys("\"" + (dir / "missing.tpl").string() + "\" ENTER");
    press(key::CTRL_F1);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Loading error");
}

TEST_F(TextViews, LookViewCountsTheTrack) {
    song.state.initial_tempo = 120;
    track(6, "Loop", 8, 2, {{0, 0, 0x91, 40, 90}, {0, 90, 0x81, 40, 0}, {1, 0, 0x91, 52, 0}, {2, 0, 0xB1, 7, 90},
                            {3, 0, 0xB1, 7, 80}, {3, 0, 0xB1, 10, 64}, {4, 0, 0xE1, 0, 64}});
    // The total comes to 8 + 3 x 4 = 20 beats, which at 120 beats a minute last 10 seconds.
    song.slots[6].looping_beat = 4;
    song.slots[6].loops = 3;
    song.state.current_track = 6;
    press('L');
    pass();
    EXPECT_EQ(trimmed(4), "tk:06 [Loop             ]");
    EXPECT_EQ(trimmed(6), "total time  : 00h00m10s");
    EXPECT_EQ(trimmed(8), "nb beats tot: 20");
    // The checks below count from the row found here; the limit of 44 ends the search if the text
    // is missing.
    int row = 6;
    while (row < 44 && trimmed(row) != "nb note on  : 1") ++row;
    ASSERT_LT(row, 44);
    // A note on with velocity 0 is counted apart, and its key 52 does not raise the upper note,
    // which stays 40.
    EXPECT_EQ(trimmed(row + 1), "nb note on0 : 1");
    EXPECT_EQ(trimmed(row + 3), "lower note  : 40");
    EXPECT_EQ(trimmed(row + 4), "upper note  : 40");
    EXPECT_EQ(trimmed(row + 11), "nb ctrl tot : 3");
    EXPECT_EQ(trimmed(row + 13), "nb c007 : 2");
    EXPECT_EQ(trimmed(row + 14), "nb c010 : 1");

    song.slots[6].loops = song::LOOPS_ENDLESS;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(trimmed(8), "nb beats tot: 9999");
    press(key::PGDOWN);  // track 7: nothing there
    EXPECT_EQ(trimmed(6), "Empty track...");
}

TEST_F(TextViews, HelpViewReadsTheFileEachTimeAndGivesItBack) {
    const kolm_test::TempDir dir = kolm_test::TempDir::for_test("kolm");
    std::string lines;
    for (int i = 1; i <= 30; ++i) lines += "help line " + std::to_string(i) + "\r\n";
    lines += std::string(90, 'x') + "\n";
    dir.write("KOL.HLP", lines);
    services.help = (dir / "KOL.HLP").string();
    press('H');
    EXPECT_EQ(trimmed(3), "HELP VIEW     Line     Size");
    // The 32 lines are 30 numbered ones, the long one and the empty one behind the last line feed.
    // The size counts what was kept, without the CRs: 9 x 12 + 21 x 13 + 79 = 460.
    EXPECT_EQ(text(4, 15, 14), "001:032  00460");
    EXPECT_EQ(trimmed(6), "help line 1");
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Help file loaded");
    press(key::PGDOWN);
    EXPECT_EQ(trimmed(6), "help line 21");
    EXPECT_EQ(trimmed(16), std::string(78, 'x')) << "cut at 78 when read";
    press(key::END);
    press(key::DOWN);
    // Lines count from 0 here, so 31 is the last of the 32.
    EXPECT_EQ(ui.help.first_shown, 31) << "stays within the lines";
    press('G');
    EXPECT_FALSE(song.pool.has_run(song::SLOT_LISTING)) << "leaving the view frees the text";
    // New content at the same path shows whether opening the view reads the file again.
    dir.write("KOL.HLP", "changed\n");
    press('H');
    EXPECT_EQ(trimmed(6), "changed");
    press('G');
    services.help = (dir / "none.hlp").string();
    press('H');
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Loading error");
}

}  // namespace
}  // namespace seq::ui
