/*
 * Draws menu texts on the menu lines and moves the selection colour between their hot letters. One
 * mark per line remembers the coloured cell, so unselect_hot can restore it without searching.
 * show_menu does not touch the marks: forget_hot has to drop a mark whose text was replaced, or a
 * later unselect_hot would recolour a cell of the new text.
 */
#include "seq/ui/message_menu.h"

#include "seq/ui/message.h"

namespace seq::ui {

using namespace shared::screen;

void MenuLines::show_menu(std::string_view text, int line) {
    if (!valid(line)) return;
    const int row = MENU_FIRST_ROW + line;
    const int width = TEXT_LAST_COLUMN - TEXT_FIRST_COLUMN + 1;
    // A text longer than the line stops at column 78; the frame stays.
    std::size_t end = 0;
    // A "$" takes no cell unless it follows another "$": "$copy" is five characters but four
    // cells.
    for (int cells = 0; end < text.size() && cells < width; ++end)
        if (text[end] != '$' || (end > 0 && text[end - 1] == '$')) ++cells;
    screen_.set_pos(TEXT_FIRST_COLUMN, row);
    int cells = screen_.put_hot_text(text.substr(0, end), config_.A_GEN(), config_.A_MENUHI());
    if (cells < width) screen_.repeat_char(' ', width - cells);
}

void MenuLines::select_hot(KeyCode key, int line) {
    if (!valid(line)) return;
    unselect_hot(line);
    // A cell holds a one-byte character, so a larger key code cannot match. The old mark is
    // already gone by then.
    if (key < 0 || key > 0xFF) return;
    const int row = MENU_FIRST_ROW + line;
    for (int col = TEXT_FIRST_COLUMN; col <= TEXT_LAST_COLUMN; ++col) {
        Cell c = screen_.surface().get(cell_index(col, row));
        // The colour is tested along with the character: in "Block: $copy" the 'c' of "Block" is
        // passed over and the hot one is found.
        if (cell_char(c) == key && cell_attr(c) == config_.A_MENUHI()) {
            screen_.set_attr_at(config_.A_MENUHISEL(), col, row);
            marks_[static_cast<std::size_t>(line)] = {col, key, cell_attr(c)};
            return;
        }
    }
}

void MenuLines::unselect_hot(int line) {
    if (!valid(line)) return;
    Mark& m = marks_[static_cast<std::size_t>(line)];
    // Column 0 belongs to the frame and never holds a hot letter, so it can stand for "no mark".
    if (m.column != 0) screen_.set_attr_at(config_.A_MENUHI(), m.column, MENU_FIRST_ROW + line);
    m = {};
}

void MenuLines::forget_hot(int line) {
    if (valid(line)) marks_[static_cast<std::size_t>(line)] = {};
}

int MenuLines::marked_column(int line) const {
    return valid(line) ? marks_[static_cast<std::size_t>(line)].column : 0;
}

}  // namespace seq::ui
