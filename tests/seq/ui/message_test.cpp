// Numbered messages, the message line, menus and the busy glyph.
#include <gtest/gtest.h>

#include "seq/ui/message.h"
#include "seq/ui/message_menu.h"
#include "shared/screen/glyphs.h"
#include "ui_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

class Messages : public testing::UiTest {
protected:
    MessageLine line{screen, keyboard, config};
    MenuLines menus{screen, config};
};

TEST_F(Messages, TablesHoldEveryEntryInOrder) {
    struct Case {
        MessageTable table;
        int n;
        const char* text;
    } cases[] = {
        {MessageTable::error, 1, "No more memory left to manipulate track"},
        {MessageTable::error, 39, "No BLASTER variable detected"},
        {MessageTable::error, 51, "KOLM midi buffer overflow: resetting..."},
        {MessageTable::error, 55, "Unpedal failed"},
        {MessageTable::info, 1, "File deleted"},
        {MessageTable::info, 57, "Current controllers sent, tempo adjusted"},
        {MessageTable::info, 77 + 4, "Synchro: wait for START/CONTINUE/STOP"},
        {MessageTable::info, 90, "Metronome blinking on"},
        {MessageTable::work, 6, "Waiting for external START..."},
        {MessageTable::error, 0, ""},
        {MessageTable::info, 91, "Nothing to undo"},
        {MessageTable::info, 93, ""},
        {MessageTable::work, 7, ""},
    };
    // Numbers count from 1. Zero and the first number past a table's end give an empty text, as
    // info 93 does with 92 entries.
    for (const Case& c : cases) EXPECT_EQ(message_text(c.table, c.n), c.text) << c.n;
    EXPECT_EQ(message_count(MessageTable::info), 92);
    EXPECT_EQ(message_count(MessageTable::work), 6);
    // 78 characters is what fits between the frame columns, so a longer entry added to a table
    // fails here.
    for (MessageTable t : {MessageTable::error, MessageTable::info, MessageTable::work})
        for (int n = 1; n <= message_count(t); ++n) EXPECT_LE(message_text(t, n).size(), 78u) << n;
}

TEST_F(Messages, ErrorIsShownInItsColourAndStaysUntilAKey) {
    // An attribute unlike the configured ones, so that the cleared part of the line can be told
    // from the message.
    screen.set_current_attr(0x11);
    line.show_error(51);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "KOLM midi buffer overflow: resetting...");
    EXPECT_EQ(attr(1, MESSAGE_ROW), config.A_MSERR());
    // The text has 39 characters and fills columns 1 to 39, so column 40 is the first one after
    // it.
    EXPECT_EQ(attr(40, MESSAGE_ROW), 0x11) << "the rest of the line is cleared in the current attribute";
    EXPECT_EQ(screen.current_attr(), config.A_GEN());
    EXPECT_TRUE(line.message_pending());
    line.clear_message();
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
    EXPECT_FALSE(line.message_pending());
}

TEST_F(Messages, NumberBeyondTheTableShowsNothing) {
    line.show_info(10);
    // A number outside the table neither draws nor clears, so the text of the call before must
    // still be there.
    line.show_error(message_count(MessageTable::error) + 1);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Block copied");
}

TEST_F(Messages, ModeTwoWaitsForAKeyAndClears) {
    keys("y");
    // The call itself reads the key, returns it and clears the line, so nothing is left pending
    // for the caller.
    EXPECT_EQ(line.show_message("Sure?", MESSAGE_WAIT_KEY, config.A_MSINFO()), 'y');
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
    EXPECT_FALSE(line.message_pending());
    // Keeping a message reads no key and does not mark it as pending, although the text is shown.
    EXPECT_EQ(line.show_message("kept", MESSAGE_KEEP, config.A_MSINFO()), NO_KEY);
    EXPECT_FALSE(line.message_pending());
}

TEST_F(Messages, WorkStartsTheBusyGlyphWhichTurnsAndIsErased) {
    line.show_work(1);
    EXPECT_EQ(line.busy_state(), 1);
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        line.busy_step();
        // Entry i holds the cell after call i + 1. The glyph changes on even calls, hence the odd
        // indexes below; entry 9 equals entry 1 because the four shapes have gone round.
        seen += static_cast<char>(cell_char(screen.surface().get(cell_index(BUSY_COLUMN, MESSAGE_ROW))));
    }
    // Every second call acts: horizontal, backslash, vertical, slash, horizontal.
    EXPECT_EQ(seen[1], static_cast<char>(glyph::LIGHT_HORIZONTAL));
    EXPECT_EQ(seen[3], '\\');
    EXPECT_EQ(seen[5], static_cast<char>(glyph::LIGHT_VERTICAL));
    EXPECT_EQ(seen[7], '/');
    EXPECT_EQ(seen[9], static_cast<char>(glyph::LIGHT_HORIZONTAL));
    EXPECT_EQ(attr(BUSY_COLUMN, MESSAGE_ROW), config.A_MSINFO());
    line.settle_busy();
    // Two steps are needed, since only every second call acts. That one erases the glyph and
    // brings the state back to idle.
    line.busy_step();
    line.busy_step();
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(BUSY_COLUMN, MESSAGE_ROW))), ' ');
    EXPECT_EQ(attr(BUSY_COLUMN, MESSAGE_ROW), config.A_GEN());
    EXPECT_EQ(line.busy_state(), BUSY_IDLE);
    line.settle_busy();
    EXPECT_EQ(line.busy_state(), BUSY_IDLE) << "an idle glyph stays idle";
}

TEST_F(Messages, MenuShowsHotLettersAndPadsTheLine) {
    // Fills the whole row, frame columns included, to show which cells the menu overwrites.
    screen.repeat_char_at('#', 80, 0, 47);
    // A $ makes the next letter hot and takes no column itself: P lands on 1, R on 6 and the x of
    // exit on 14.
    menus.show_menu("$Play $Record e$xit", 1);
    EXPECT_EQ(trimmed(47), "Play Record exit");
    EXPECT_EQ(text(47, 79, 1), "#") << "the frame column stays";
    EXPECT_EQ(attr(1, 47), config.A_MENUHI());
    EXPECT_EQ(attr(2, 47), config.A_GEN());
    EXPECT_EQ(attr(6, 47), config.A_MENUHI());
    EXPECT_EQ(attr(14, 47), config.A_MENUHI());

    menus.show_menu(std::string(100, 'w'), 0);
    EXPECT_EQ(text(46, 79, 1), " ") << "a long menu stops at column 78";
}

TEST_F(Messages, SelectHotMarksTheChosenLetterOnly) {
    menus.show_menu("$Play $Record e$xit", 1);
    menus.select_hot('R', 1);
    // The mark is kept as a screen column for each menu line, and 0 stands for no mark.
    EXPECT_EQ(menus.marked_column(1), 6);
    EXPECT_EQ(attr(6, 47), config.A_MENUHISEL());
    // Choosing another letter first gives the old one its plain hot colour back, so one letter at
    // most is marked.
    menus.select_hot('x', 1);
    EXPECT_EQ(attr(6, 47), config.A_MENUHI());
    EXPECT_EQ(attr(14, 47), config.A_MENUHISEL());
    // The old mark is removed even though no new one is set.
    menus.select_hot('l', 1);  // present, but not as a hot letter
    EXPECT_EQ(menus.marked_column(1), 0);
    EXPECT_EQ(attr(14, 47), config.A_MENUHI());
    EXPECT_EQ(attr(3, 47), config.A_GEN());
    menus.select_hot('P', 1);
    // Forgetting drops the stored column without repainting. The unselect that follows then has no
    // column to restore, and P keeps its selected colour.
    menus.forget_hot(1);
    menus.unselect_hot(1);
    EXPECT_EQ(attr(1, 47), config.A_MENUHISEL()) << "a forgotten mark is not touched";
}

}  // namespace
}  // namespace seq::ui
