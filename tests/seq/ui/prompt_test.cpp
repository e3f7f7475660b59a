// Every prompt driven by key scripts; @snap captures the field while it is open.
#include <gtest/gtest.h>

#include <map>

#include "seq/ui/message.h"
#include "seq/ui/prompt.h"
#include "seq/ui/prompt_field.h"
#include "shared/screen/glyphs.h"
#include "ui_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Runs prompts against a headless screen. The key script is loaded before the call, since a prompt
// reads its keys inside that call and returns when it closes. A snap in the script calls a hook in
// mid-prompt, which copies the message row into a map and notes the prompt depth, so a test can
// compare the open field with what is left after closing. The word moves at the end drive
// LineEditor alone, with no screen or key source.
class PromptTest : public testing::UiTest {
protected:
    // Keys, with @snap NAME recording the message row and the prompt depth.
    void script(const std::string& s) {
        keys(s);
        // Set after keys(), which builds a new key source; a hook set earlier would stay with the
        // old one and be lost.
        source->set_snap_hook([this](const std::string& name) {
            snaps[name] = trimmed(MESSAGE_ROW);
            depth_at_snap = prompts.prompt_depth();
        });
    }
    void at_message_row() { screen.clear_line(MESSAGE_ROW); }

    Prompts prompts{screen, keyboard, config};
    std::map<std::string, std::string> snaps;
    int depth_at_snap = -1;
};

// A typed number is clamped to min and max, so 300 gives 127, but a start value out of range
// becomes min: 200 gives 0. The field takes six characters, so 1234567 is cut to 123456. The
// cursor starts behind the number, which is why BACKSP and 7 turn 42 into 47. An emptied field
// keeps the old value but has its own result.
TEST_F(PromptTest, NumberKeysAndResults) {
    struct Case {
        const char* keys;
        int value, min, max;
        int result, stored;
    } cases[] = {
        {"\"-1\" ENTER", 5, -1, 127, NUMBER_STORED, -1},
        {"\"300\" ENTER", 5, 0, 127, NUMBER_STORED, 127},
        {"\"99999\" ENTER", 5, 0, 127, NUMBER_STORED, 127},
        {"\"99999\" ENTER", 5, -32768, 32767, NUMBER_STORED, 32767},
        {"\"-99999\" ENTER", 5, -32768, 32767, NUMBER_STORED, -32768},
        {"\"1234567\" ENTER", 5, 0, 999999, NUMBER_STORED, 123456},
        {"^Y ENTER", 42, 0, 127, NUMBER_EMPTY, 42},
        {"BACKSP BACKSP ENTER", 42, 0, 127, NUMBER_EMPTY, 42},
        {"\"55\" ESC", 42, 0, 127, NUMBER_CANCELLED, 42},
        {"\"-\" ENTER", 42, -10, 127, NUMBER_CANCELLED, 42},
        {"\"-\" ENTER", 42, 0, 127, NUMBER_STORED, 42},  // no minus when min >= 0
        {"ENTER", 42, 0, 127, NUMBER_STORED, 42},
        {"ENTER", 200, 0, 127, NUMBER_STORED, 0},
        {"F8 ENTER", 125, 0, 127, NUMBER_STORED, 127},
        {"F5 F5 F7 ENTER", 10, 0, 127, NUMBER_STORED, 0},
        {"F6 ESC", 10, 0, 127, NUMBER_CANCELLED, 10},
        {"BACKSP \"7\" ENTER", 42, 0, 127, NUMBER_STORED, 47},
        {"HOME DEL \"9\" ENTER", 42, 0, 127, NUMBER_STORED, 92},
        {"LEFT ^DEL \"0\" ENTER", 42, 0, 127, NUMBER_STORED, 40},
    };
    for (const Case& c : cases) {
        at_message_row();
        script(c.keys);
        int value = c.value;
        EXPECT_EQ(prompts.edit_number("n=", value, c.min, c.max, NO_KEY, 0), c.result) << c.keys;
        EXPECT_EQ(value, c.stored) << c.keys << " on " << c.value;
        EXPECT_EQ(prompts.prompt_depth(), 0);
    }
}

TEST_F(PromptTest, NumberFieldShowsTheStartValueInAsk) {
    at_message_row();
    script("@snap open F8 @snap stepped ESC");
    int value = 200;
    prompts.edit_number("n=", value, 0, 127, NO_KEY, 0);
    EXPECT_EQ(snaps["open"], "n=0");
    EXPECT_EQ(snaps["stepped"], "n=10");
    EXPECT_EQ(depth_at_snap, 1);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "") << "Esc clears the row";
    EXPECT_EQ(value, 0) << "Esc restores the start value, which was clamped to min";
}

TEST_F(PromptTest, NumberFirstKeyStartsANewNumber) {
    at_message_row();
    script("\"5\" ENTER");
    int value = 3;
    // The first key replaces the old 3 as if typed into an empty field, and the scripted 5 follows
    // it.
    EXPECT_EQ(prompts.edit_number("n=", value, 0, 127, '7', 0), NUMBER_STORED);
    EXPECT_EQ(value, 75);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "n=75") << "the final value stays printed";

    at_message_row();
    script("\"3\" ENTER");
    value = 3;
    // The minus is taken as a first key because min is below 0.
    EXPECT_EQ(prompts.edit_number("n=", value, -5, 127, '-', NUMBER_CLEAR_AFTER), NUMBER_STORED);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");

    at_message_row();
    script("ENTER");
    value = 3;
    EXPECT_EQ(prompts.edit_number("n=", value, 0, 127, 'x', 0), NUMBER_STORED) << "a non-digit first key is no key";
    EXPECT_EQ(value, 3);
}

TEST_F(PromptTest, NumberClearsTheMessageLineFirstOnRequest) {
    screen.set_pos(1, MESSAGE_ROW);
    screen.write_text("old message text");
    // Back to column 1, so that the prompt starts on top of the old text. That text is longer than
    // n=9, and its tail would show if the row were not cleared first.
    screen.set_pos(1, MESSAGE_ROW);
    script("@snap s ENTER");
    int value = 9;
    prompts.edit_number("n=", value, 0, 127, NO_KEY, NUMBER_CLEAR_FIRST);
    EXPECT_EQ(snaps["s"], "n=9");
}

TEST_F(PromptTest, NumberSuffixedRestoresTheBuffer) {
    at_message_row();
    script("\"12\" ENTER");
    std::string buffer = "Track 3";
    int value = 0;
    EXPECT_EQ(prompts.edit_number_suffixed(buffer, " channel=", value, 0, 16, NO_KEY, 0), NUMBER_STORED);
    EXPECT_EQ(buffer, "Track 3");
    EXPECT_EQ(value, 12);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Track 3 channel=12");
}

// Here the cursor starts before the first character, unlike in a number. Inserting into a full
// field pushes the last character out, so X makes Xabcdefg of abcdefgh, while a character typed
// behind a full text is dropped. Moving right past the end leads to padding: two steps behind ab
// and an x leave two blanks between them.
TEST_F(PromptTest, TextKeys) {
    struct Case {
        const char* keys;
        const char* start;
        int max_len;
        bool accepted;
        const char* result;
    } cases[] = {
        {"\"X\" ENTER", "abcdefgh", 8, true, "Xabcdefg"},
        {"END \"X\" ENTER", "abcdefgh", 8, true, "abcdefgh"},
        {"END \"ij\" ^ENTER", "abc", 8, true, "abcij"},
        {"\"zz\" ESC", "abc", 8, false, "abc"},
        {"^Y \"new\" ENTER", "old", 8, true, "new"},
        {"^BACKSP ENTER", "old", 8, true, ""},
        {"END RIGHT RIGHT \"x\" ENTER", "ab", 8, true, "ab  x"},
        {"RIGHT DEL ENTER", "abc", 8, true, "ac"},
        {"END BACKSP ENTER", "abc", 8, true, "ab"},
        {"RIGHT ^DEL ENTER", "abc", 8, true, "a"},
        {"END ^LEFT \"_\" ENTER", "one two", 10, true, "one _two"},
        {"^RIGHT \"_\" ENTER", "one two", 10, true, "one _two"},
        {"^LEFT LEFT \"x\" ENTER", "    ", 10, true, "x    "},
        {"\"toolong\" ENTER", "", 4, true, "tool"},
        {"\"abc\" ENTER", "", 200, true, "abc"},
    };
    for (const Case& c : cases) {
        at_message_row();
        script(c.keys);
        std::string text = c.start;
        EXPECT_EQ(prompts.edit_text("name:", text, c.max_len), c.accepted) << c.keys;
        EXPECT_EQ(text, c.result) << c.keys << " on \"" << c.start << "\"";
        EXPECT_FALSE(screen.cursor().visible());
    }
}

TEST_F(PromptTest, TextFieldScrollsWithMarks) {
    screen.set_pos(60, MESSAGE_ROW);  // scroll mark at column 66, then 12 cells
    script("@snap start END @snap end HOME RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT @snap middle ENTER");
    std::string text = "abcdefghijklmnopqrstuvwxyz";
    prompts.edit_text("field:", text, 40);
    const std::string R(1, static_cast<char>(glyph::RIGHT_ARROW)), L(1, static_cast<char>(glyph::LEFT_ARROW)),
        B(1, static_cast<char>(glyph::LEFT_RIGHT_ARROW));
    EXPECT_EQ(snaps["start"].substr(59), "field:" + R + "abcdefghijkl");
    // The cursor stands behind z and takes the twelfth cell, so 11 letters are left to show.
    EXPECT_EQ(snaps["end"].substr(59), "field:" + L + "pqrstuvwxyz");
    // Twelve steps put the cursor on m, one past the first 12 cells, so the field scrolls by one
    // and text is hidden on both sides.
    EXPECT_EQ(snaps["middle"].substr(59), "field:" + B + "bcdefghijklm");
    EXPECT_EQ(trimmed(MESSAGE_ROW).substr(59), "field:=abcdefghijkl") << "closed: from the start";
}

TEST_F(PromptTest, TextFieldKeepsACellAtTheRightEdge) {
    screen.set_pos(70, MESSAGE_ROW);
    script("\"q\" ENTER");
    std::string text = "abc";
    EXPECT_TRUE(prompts.edit_text("promptt:", text, 8));  // ends at column 77: the field starts at 78
    EXPECT_EQ(text, "qabc");
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
}

TEST_F(PromptTest, AskKeyFoldsLettersAndPaintsTheWaitingCell) {
    at_message_row();
    screen.set_pos(1, MESSAGE_ROW);
    script("@snap s y");
    std::uint8_t waiting_attr = 0;
    // Takes the place of the hook from script(), because this test needs the cell's attribute and
    // not the row's text. The question fills columns 1 to 8, so the key is awaited at column 9.
    source->set_snap_hook([&](const std::string&) { waiting_attr = attr(9, MESSAGE_ROW); });
    EXPECT_EQ(prompts.ask_key("Delete? "), 'Y');
    EXPECT_EQ(waiting_attr, config.A_ASK());
    EXPECT_EQ(attr(9, MESSAGE_ROW), config.A_GEN());
    EXPECT_EQ(screen.cursor().col, 9);

    script("F1");
    EXPECT_EQ(prompts.ask_key("? "), key::F1);
}

// The field's row is the focus a short terminal keeps in sight while the
// prompt is open; a nested prompt's row wins and gives the outer one back.
TEST_F(PromptTest, AnOpenPromptNamesItsRowAsTheFocus) {
    std::vector<int> rows;
    keys("@snap s y");
    source->set_snap_hook([&](const std::string&) { rows.push_back(screen.field_row()); });
    screen.set_pos(4, 30);
    EXPECT_EQ(prompts.ask_key("Delete? "), 'Y');
    EXPECT_EQ(rows, std::vector<int>{30});
    EXPECT_EQ(screen.field_row(), -1) << "closed: no field";

    // Stands in for an outer field open on row 12; the call returns the row set before, -1 for
    // none.
    EXPECT_EQ(screen.set_field_row(12), -1);
    screen.set_pos(1, MESSAGE_ROW);
    keys("@snap s y");
    // keys() has built a new source, so the hook has to be set again.
    source->set_snap_hook([&](const std::string&) { rows.push_back(screen.field_row()); });
    rows.clear();
    prompts.ask_key("? ");
    EXPECT_EQ(rows, std::vector<int>{MESSAGE_ROW});
    EXPECT_EQ(screen.field_row(), 12) << "the outer field again";
}

// The beat is stored as soon as its own prompt is accepted, so Esc at the tick returns false with
// beat already 12 and tick still 5. An emptied number counts as accepted and keeps its old value.
// Both are clamped: 12000 to 9999 and 500 to 191.
TEST_F(PromptTest, PositionNeedsBothNumbers) {
    struct Case {
        const char* keys;
        bool accepted;
        int beat, tick;
    } cases[] = {
        {"\"12\" ENTER \"96\" ENTER", true, 12, 96},
        {"\"12\" ENTER ESC", false, 12, 5},
        {"ESC", false, 7, 5},
        {"^Y ENTER ENTER", true, 7, 5},
        {"\"12000\" ENTER \"500\" ENTER", true, 9999, 191},
    };
    for (const Case& c : cases) {
        script(c.keys);
        int beat = 7, tick = 5;
        EXPECT_EQ(prompts.ask_position("Goto", beat, tick, NO_KEY), c.accepted) << c.keys;
        EXPECT_EQ(beat, c.beat) << c.keys;
        EXPECT_EQ(tick, c.tick) << c.keys;
    }
    script("@snap s ENTER ENTER");
    int beat = 4, tick = 0;
    prompts.ask_position("Goto", beat, tick, NO_KEY);
    EXPECT_EQ(snaps["s"], "Goto beat=4");
    script("ENTER @snap t ENTER");
    prompts.ask_position("Goto", beat, tick, NO_KEY);
    EXPECT_EQ(snaps["t"], "Goto beat=4     tick=0");
}

TEST_F(PromptTest, PromptsYieldWhileWaitingAndEndOnEndOfInput) {
    int yields = 0;
    // Set on the keyboard and not on the key source, so it stays in force when script() swaps the
    // source.
    keyboard.set_wait_hook([&] { ++yields; });
    at_message_row();
    script("@wait 40 \"5\" ENTER");
    int value = 0;
    EXPECT_EQ(prompts.edit_number("n=", value, 0, 9, NO_KEY, 0), NUMBER_STORED);
    EXPECT_GT(yields, 0) << "the display runs while the prompt waits";

    // With an empty script the key source is at its end at once, and each prompt below has to
    // close by itself instead of waiting for a key.
    script("");
    std::string text = "keep";
    EXPECT_FALSE(prompts.edit_text("t:", text, 10)) << "no more keys: as Esc";
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(prompts.ask_key("?"), key::ESC);
    value = 3;
    EXPECT_EQ(prompts.edit_number("n=", value, 0, 9, NO_KEY, 0), NUMBER_CANCELLED);
}

TEST(LineEditorWords, WordMovesStayInTheText) {
    LineEditor blanks("    ", 10);
    blanks.edit(key::END, true);
    blanks.edit(key::CTRL_LEFT, true);
    EXPECT_EQ(blanks.cursor(), 0);
    // The comma and the blank both separate words, so the first move lands on c at 4. The next
    // finds no further word and stops at the text's end, 6, though max_len would allow 10.
    LineEditor words("ab, cd", 10);
    words.edit(key::CTRL_RIGHT, true);
    EXPECT_EQ(words.cursor(), 4);
    words.edit(key::CTRL_RIGHT, true);
    EXPECT_EQ(words.cursor(), 6);
    words.edit(key::CTRL_RIGHT, true);
    EXPECT_EQ(words.cursor(), 6);
    LineEditor full("abcd", 4);
    full.edit(key::END, true);
    full.edit(key::RIGHT, true);
    EXPECT_EQ(full.cursor(), 4) << "the cursor never passes max_len";
    EXPECT_EQ(full.text(), "abcd");
}

}  // namespace
}  // namespace seq::ui
