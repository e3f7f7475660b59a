// The view drawings: note bars over the dotted time grid, columns, dots.
#include <cstdint>

#include "shared/screen/glyphs.h"
#include "shared/screen/screen.h"

namespace shared::screen {

bool Screen::free_grid_cell(int index) const {
    std::uint8_t ch = cell_char(surface_.get(index));
    return ch == glyph::FULL_STOP || ch == glyph::COLON;
}

// A bar of `length` cells in the current attribute. Where bars touch, the
// earlier one's last cell becomes a corner so the two read apart; where a bar
// overlaps another, its end shows the identical-to sign.
void Screen::draw_bar(int length, int col, int row, int flags) {
    if (length < 1) length = 1;
    set_pos(col, row);
    const int first = pos_;
    const int last = first + length - 1;
    bool first_written = true;
    if (flags & BAR_BEGINS_BEFORE) {
        surface_.set(first, make_cell(glyph::BULLET, attr_));
    } else if (free_grid_cell(first)) {
        // Mended: the neighbour of column 0 is off the surface, not the end of
        // the row above, and counts as empty.
        if (column_of(first) > 0 && cell_char(surface_.get(first - 1)) == glyph::LOWER_HALF_BLOCK)
            surface_.set_char(first - 1, glyph::LIGHT_DOWN_AND_LEFT);
        first_written = false;
    } else {
        surface_.set(first, make_cell(glyph::IDENTICAL_TO, attr_));
    }
    if (length == 1 && first_written) {
        pos_ = last;
        return;
    }
    for (int i = first_written ? first + 1 : first; i < last; ++i)
        surface_.set(i, make_cell(glyph::LOWER_HALF_BLOCK, attr_));
    surface_.set(last, make_cell(free_grid_cell(last) ? glyph::LOWER_HALF_BLOCK : glyph::IDENTICAL_TO, attr_));
    if (flags & BAR_CONTINUES_AFTER) {
        surface_.set_char(last, glyph::BULLET);
    } else if (column_of(last) < LAST_COLUMN &&
               cell_char(surface_.get(last + 1)) == glyph::LOWER_HALF_BLOCK) {
        surface_.set_char(last, glyph::LIGHT_DOWN_AND_LEFT);
    }
    pos_ = last;
}

void Screen::draw_column(std::uint8_t ch, int col, int row, int n) {
    set_pos(col, row);
    for (int i = 0; i < n; ++i) {
        if (i > 0) pos_ += COLUMNS;
        if (cell_char(surface_.get(pos_)) != glyph::FULL_BLOCK) surface_.set_char(pos_, ch);
    }
}

// Mended: the loop runs while i < 48, so a start above 48 draws nothing
// instead of running on through memory.
void Screen::draw_dots(int from, int period, std::uint8_t attr, std::uint8_t mark_attr) {
    for (int i = from < 0 ? 0 : from; i < TIME_GRID_CELLS; ++i)
        put(glyph::FULL_STOP, period > 0 && i % period == 0 ? mark_attr : attr);
}

}  // namespace shared::screen
