// The drawing primitives on the surface: text, numbers, hot letters, marks,
// bars, columns, dots, clipping.
#include <gtest/gtest.h>

#include <string>

#include "shared/screen/glyphs.h"
#include "shared/screen/screen.h"

namespace shared::screen {
namespace {

// Characters of n cells from (col, row), as raw CP437 bytes.
std::string chars(const Screen& s, int col, int row, int n) {
    // Reads the surface by index and not through the drawing position, so a test can look at cells
    // between writes without disturbing what it checks. Glyphs above 0x7F become negative where
    // char is signed; expected strings use the same cast, so they still compare equal.
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(cell_char(s.surface().get(cell_index(col + i, row))));
    return out;
}
std::uint8_t attr_of(const Screen& s, int col, int row) { return cell_attr(s.surface().get(cell_index(col, row))); }

class DrawingTest : public ::testing::Test {
protected:
    // Every test on this fixture must keep its writes on the surface. Tests that clip on purpose
    // use a Screen of their own, and so do some loops here, whose screens this check does not see.
    void TearDown() override { EXPECT_EQ(screen.surface().dropped_writes(), 0u); }
    Screen screen;
};

// The lowest digits are kept when a number is too long: 1234 in two digits gives "34". Without the
// sign flag the minus is lost, and with it zero gets a plus. The sign takes a cell beyond the
// digit count. The most negative case is written as a subtraction because 2147483648 does not fit
// a 32-bit long.
TEST_F(DrawingTest, NumbersArePaddedCutAndSigned) {
    struct Case {
        long value;
        int digits;
        bool sign;
        const char* text;
    } cases[] = {
        {7, 3, false, "007"},   {-5, 2, true, "-05"}, {1234, 2, false, "34"}, {-5, 2, false, "05"},
        {0, 4, true, "+0000"},  {99999, 5, false, "99999"}, {-2147483647L - 1, 3, true, "-648"},
        {42, 0, false, ""},
    };
    for (const Case& c : cases) {
        screen.put_number_at(c.value, 10, 3, c.digits, c.sign);
        std::string t = c.text;
        EXPECT_EQ(chars(screen, 10, 3, static_cast<int>(t.size())), t) << c.value << " in " << c.digits;
        EXPECT_EQ(screen.get_col(), 10 + static_cast<int>(t.size())) << c.value;
        // Blanks the cells again, so that digits left from one case can't make the next one pass.
        screen.repeat_char_at(' ', 10, 10, 3);
    }
}

TEST_F(DrawingTest, CharacterWritesKeepAttributesAndAdvance) {
    screen.set_attr_run(0x1F, 6, 2, 2);
    screen.set_pos(2, 2);
    EXPECT_EQ(screen.put_text("abc"), 3);
    screen.put_char('d');
    // A count of zero must neither write nor move: 3 + 1 + 0 + 2 cells from column 2 end at column
    // 8.
    screen.repeat_char('-', 0);
    screen.repeat_char('e', 2);
    EXPECT_EQ(chars(screen, 2, 2, 6), "abcdee");
    for (int c = 2; c < 8; ++c) EXPECT_EQ(attr_of(screen, c, 2), 0x1F);
    EXPECT_EQ(screen.get_col(), 8);

    screen.set_pos(0, 4);
    // The width is exact both ways: longer text is cut to 4 cells and "ab" is filled up with two
    // spaces, so the two fields meet without a gap.
    screen.put_text_padded("longer text", 4);
    screen.put_text_padded("ab", 4);
    EXPECT_EQ(chars(screen, 0, 4, 8), "longab  ");
}

TEST_F(DrawingTest, WritesRunOnIntoTheNextRow) {
    screen.set_current_attr(0x4E);
    // The write_ calls set the current attribute along with the character, while the put_ calls in
    // the test above left the attribute alone. From column 78, "x" and "y" fill row 5 and "z"
    // lands at column 0 of row 6.
    screen.write_char_at('x', 78, 5);
    screen.write_text("yz");
    EXPECT_EQ(chars(screen, 78, 5, 2), "xy");
    EXPECT_EQ(chars(screen, 0, 6, 1), "z");
    EXPECT_EQ(attr_of(screen, 0, 6), 0x4E);
    EXPECT_EQ(screen.get_row(), 6);
    EXPECT_EQ(screen.get_col(), 1);
}

TEST_F(DrawingTest, HotTextMarksTheLetterAfterEachDollar) {
    screen.set_pos(1, 46);
    // The return value counts cells and not characters of the string: 11 characters less two
    // dollars give 9. The second hot letter is at column 1 + 5 = 6.
    EXPECT_EQ(screen.put_hot_text("$mute $solo", 0x70, 0x7F), 9);
    EXPECT_EQ(chars(screen, 1, 46, 9), "mute solo");
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(attr_of(screen, c, 46), c == 1 || c == 6 ? 0x7F : 0x70) << "column " << c;
    screen.set_pos(1, 47);
    // The first dollar makes the second one the hot letter, so a doubled dollar prints one "$", in
    // the hot attribute.
    EXPECT_EQ(screen.put_hot_text("a$$b", 0x70, 0x7F), 3);
    EXPECT_EQ(chars(screen, 1, 47, 3), "a$b");
    EXPECT_EQ(attr_of(screen, 2, 47), 0x7F);
}

// The mark looks at the cell before it writes: if the same character is already there it puts "x",
// otherwise the character. Repeated calls therefore alternate between the two.
TEST_F(DrawingTest, MarkWritesXOnTheSameCharacter) {
    screen.write_mark_at('(', 5, 5);
    EXPECT_EQ(chars(screen, 5, 5, 1), "(");
    screen.write_mark_at('(', 5, 5);
    EXPECT_EQ(chars(screen, 5, 5, 1), "x");
    screen.write_mark_at('(', 5, 5);
    EXPECT_EQ(chars(screen, 5, 5, 1), "(");
}

TEST_F(DrawingTest, ClearLineKeepsTheFrameColumns) {
    screen.repeat_cell('#', 0x11, 80);
    screen.set_pos(0, 7);
    // Filling all 80 columns leaves the position beyond row 7, so clear_line() must go by its
    // argument. It blanks columns 1 to 78 with the current attribute and leaves the position at
    // column 1.
    screen.repeat_cell('#', 0x11, 80);
    screen.set_current_attr(0x70);
    screen.clear_line(7);
    EXPECT_EQ(chars(screen, 0, 7, 2), "# ");
    EXPECT_EQ(chars(screen, 78, 7, 2), " #");
    EXPECT_EQ(attr_of(screen, 1, 7), 0x70);
    EXPECT_EQ(attr_of(screen, 0, 7), 0x11);
    EXPECT_EQ(screen.get_col(), 1);
    EXPECT_EQ(screen.get_row(), 7);
}

TEST_F(DrawingTest, AttributeOperationsLeaveCharacters) {
    screen.put_char_at('q', 3, 3);
    // Setting one attribute does not advance, so char_here() and attr_here() still read the cell
    // of the "q". A run does advance: 10 cells from column 4 end at 14, and that cell keeps the
    // initial 0x07.
    screen.set_attr_at(0x2F, 3, 3);
    EXPECT_EQ(screen.get_col(), 3);
    EXPECT_EQ(screen.cell_at(3, 3), make_cell('q', 0x2F));
    EXPECT_EQ(screen.char_here(), 'q');
    EXPECT_EQ(screen.attr_here(), 0x2F);
    screen.set_attr_run(0x3F, 4, 10, 3);
    EXPECT_EQ(screen.get_col(), 14);
    EXPECT_EQ(attr_of(screen, 13, 3), 0x3F);
    EXPECT_EQ(attr_of(screen, 14, 3), 0x07);
}

TEST_F(DrawingTest, ClearRectIsInclusive) {
    for (int r = 10; r < 14; ++r) screen.repeat_char_at('#', 10, 0, r);
    // The arguments are left, top, right, bottom, and both ends are cleared: columns 2 to 4 in
    // rows 11 and 12.
    screen.clear_rect(2, 11, 4, 12);
    EXPECT_EQ(chars(screen, 0, 10, 6), "######");
    EXPECT_EQ(chars(screen, 0, 11, 6), "##   #");
    EXPECT_EQ(chars(screen, 0, 12, 6), "##   #");
    EXPECT_EQ(chars(screen, 0, 13, 6), "######");
}

// Grid characters as the views lay them: '.' free, ':' free, others taken.
void lay(Screen& s, const std::string& cells, int col, int row) {
    // Each character is placed by its own column, so the drawing position has moved when this
    // returns; callers then give draw_bar() its column outright.
    for (std::size_t i = 0; i < cells.size(); ++i) s.put_char_at(static_cast<std::uint8_t>(cells[i]), col + static_cast<int>(i), row);
}

// Flags aside, an end cell that was taken becomes the IDENTICAL_TO glyph, while a taken cell in
// the middle is simply overwritten. Where two bars touch, the last cell of the left one turns into
// the corner glyph, whichever was drawn first. In the first case that changes a cell outside the
// new bar: column 11, just before its start at 12. The flags put a bullet on the end that goes on
// beyond the bar.
TEST_F(DrawingTest, BarsJoinOverlapAndContinue) {
    constexpr char H = static_cast<char>(glyph::LOWER_HALF_BLOCK);
    constexpr char C = static_cast<char>(glyph::LIGHT_DOWN_AND_LEFT);
    constexpr char E = static_cast<char>(glyph::IDENTICAL_TO);
    constexpr char B = static_cast<char>(glyph::BULLET);
    struct Case {
        const char* name;
        std::string grid;  // from column 10
        int length, offset, flags;
        std::string expect;
    } cases[] = {
        {"free after a bar ending left", std::string(2, H) + "....", 3, 2, 0, std::string(1, H) + C + H + H + H + "."},
        {"over taken cells", "XXXX..", 3, 0, 0, std::string(1, E) + H + E + "X.."},
        {"one free cell", "......", 1, 2, 0, ".." + std::string(1, H) + "..."},
        {"one taken cell", "..X...", 1, 2, 0, ".." + std::string(1, E) + "..."},
        {"bar starting right after", "...." + std::string(2, H), 3, 1, 0, "." + std::string(2, H) + C + H + H},
        {"begins before and continues after", "......", 4, 1, BAR_BEGINS_BEFORE | BAR_CONTINUES_AFTER,
         "." + std::string(1, B) + H + H + B + "."},
        {"colon is free grid", ".:..", 2, 1, 0, "." + std::string(2, H) + "."},
    };
    for (const Case& c : cases) {
        Screen s;
        lay(s, c.grid, 10, 20);
        s.set_current_attr(0x2E);
        s.draw_bar(c.length, 10 + c.offset, 20, c.flags);
        EXPECT_EQ(chars(s, 10, 20, static_cast<int>(c.expect.size())), c.expect) << c.name;
        // The position stays on the last cell of the bar, not one past it as after text: length 3
        // from column 12 ends at 14.
        EXPECT_EQ(s.get_col(), 10 + c.offset + c.length - 1) << c.name;
        EXPECT_EQ(attr_of(s, 10 + c.offset, 20), 0x2E) << c.name;
    }
}

TEST_F(DrawingTest, BarNeighboursOffTheRowCountAsEmpty) {
    // A half block at the end of row 29 and the start of row 31 must not be
    // taken for a neighbour of bars at column 0 and column 79 of row 30.
    constexpr std::uint8_t H = glyph::LOWER_HALF_BLOCK;
    screen.put_char_at(H, 79, 29);
    screen.put_char_at(H, 0, 31);
    lay(screen, "....", 0, 30);
    lay(screen, "....", 76, 30);
    screen.draw_bar(2, 0, 30, 0);
    screen.draw_bar(2, 78, 30, 0);
    // The first and third checks fail if a cell of another row was rewritten, the first as a
    // corner. The second fails if the bar's own last cell became a corner because row 31 was taken
    // for its right neighbour.
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(79, 29))), H);
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(79, 30))), H);
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(0, 31))), H);
}

TEST_F(DrawingTest, ColumnSkipsFullBlocks) {
    screen.put_char_at(glyph::FULL_BLOCK, 4, 11);
    // A full block is skipped but still counts towards the length, so three rows from 10 end at 12
    // and row 13 stays blank.
    screen.draw_column('|', 4, 10, 3);
    EXPECT_EQ(chars(screen, 4, 10, 1), "|");
    EXPECT_EQ(cell_char(screen.surface().get(cell_index(4, 11))), glyph::FULL_BLOCK);
    EXPECT_EQ(chars(screen, 4, 12, 1), "|");
    EXPECT_EQ(chars(screen, 4, 13, 1), " ");
}

// The grid has 48 cells and `from` is the place of the first dot in it, so 48 - from dots are
// drawn, and none from 48 on.
TEST_F(DrawingTest, DotsFillTheRestOfTheGrid) {
    struct Case {
        int from, period, cells;
    } cases[] = {{0, 4, 48}, {45, 4, 3}, {48, 4, 0}, {60, 4, 0}};
    for (const Case& c : cases) {
        Screen s;
        s.set_pos(10, 15);
        s.draw_dots(c.from, c.period, 0x70, 0x7F);
        EXPECT_EQ(s.get_col(), 10 + c.cells) << "from " << c.from;
        EXPECT_EQ(chars(s, 10, 15, c.cells), std::string(static_cast<std::size_t>(c.cells), '.'));
        EXPECT_EQ(chars(s, 10 + c.cells, 15, 1), " ");
        EXPECT_EQ(s.surface().dropped_writes(), 0u);
        // The highlight follows the place in the grid and not the distance from the first dot.
        // Starting at 45 with period 4, places 45, 46 and 47 are all plain, since 44 and 48 are
        // the multiples nearby.
        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ(attr_of(s, 10 + i, 15), (c.from + i) % c.period == 0 ? 0x7F : 0x70);
    }
}

TEST(Clipping, WritesOffTheSurfaceAreDroppedAndCounted) {
    Screen s;
    s.put_char_at('a', 80, 0);
    s.put_cell_at('b', 0x11, -1, 3);
    s.set_pos(79, 49);
    s.write_text("cd");
    s.put_glyph_at(1, 0x7E, 0, 50);
    s.draw_bar(3, 78, 49, 0);
    // One drop comes from each call that writes: columns 80 and -1, the "d" after the last cell,
    // row 50, and the third cell of the bar. The bar's other two cells are drawn, which replaces
    // the "c" in the corner.
    EXPECT_EQ(s.surface().dropped_writes(), 5u);
    EXPECT_EQ(cell_char(s.surface().get(cell_index(79, 49))), glyph::LOWER_HALF_BLOCK);
    EXPECT_EQ(cell_char(s.surface().get(cell_index(0, 1))), ' ');  // col 80 of row 0 is not row 1
    EXPECT_EQ(s.cell_at(-3, 0), 0);
    // The bar ends at column 78 + 3 - 1 = 80, which is off the surface, and the column reads as -1
    // for such a position.
    EXPECT_EQ(s.get_col(), -1);
}

TEST(BusyGlyph, WritesOneCellAndLeavesThePosition) {
    Screen s;
    s.set_pos(5, 5);
    s.set_current_attr(0x70);
    for (int i = 0; i < BUSY_GLYPH_COUNT; ++i) {
        // The glyph takes its attribute and cell from the arguments, so it can be drawn in the
        // middle of other output: the position and current attribute set above must be unchanged
        // at the end.
        s.put_glyph_at(i, 0x7E, 78, 48);
        EXPECT_EQ(s.surface().get(cell_index(78, 48)), make_cell(BUSY_GLYPHS[static_cast<std::size_t>(i)], 0x7E));
    }
    s.put_glyph_at(7, 0x7E, 78, 48);  // no such glyph: nothing
    // The last glyph drawn by the loop is still in the cell, so the unknown index did not blank it
    // either.
    EXPECT_EQ(cell_char(s.surface().get(cell_index(78, 48))), '/');
    EXPECT_EQ(s.get_col(), 5);
    EXPECT_EQ(s.current_attr(), 0x70);
}

TEST(Cursor, ShapeAndVisibility) {
    Screen s;
    s.screen_init();
    EXPECT_TRUE(s.cursor().visible());
    EXPECT_FALSE(s.cursor().block());
    s.hide_cursor();
    EXPECT_FALSE(s.cursor().visible());
    s.set_cursor_shape(0, 7);
    s.set_cursor(12, 48);
    EXPECT_TRUE(s.cursor().visible());
    EXPECT_TRUE(s.cursor().block());
    EXPECT_EQ(s.cursor().col, 12);
    // Restoring also undoes the block shape: the start line goes from 0 to 12.
    s.screen_restore();
    EXPECT_EQ(s.cursor().start_line, 12);
}

}  // namespace
}  // namespace shared::screen
