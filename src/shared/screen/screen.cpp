/*
 * Writes characters and attributes at a running position on the surface. Most writing ends in put,
 * which sets a whole cell, or put_ch, which keeps the attribute already there; both step the
 * position on even when the write falls off the surface. The cursor is separate state, which
 * drawing does not move.
 */
#include "shared/screen/screen.h"

#include <algorithm>

#include "shared/screen/glyphs.h"

namespace shared::screen {
namespace {

// A position set from coordinates off the surface. Far enough below 0 that no
// run of writes advanced from it reaches the surface.
constexpr int OFF_SURFACE = -(1 << 24);

constexpr int MAX_DIGITS = 10;

}  // namespace

void Screen::set_pos(int col, int row) {
    // Both coordinates are tested because the index alone would hide a bad column: column 80 of
    // row 0 gives index 80, which is column 0 of row 1.
    pos_ = on_surface(col, row) ? cell_index(col, row) : OFF_SURFACE;
}

int Screen::get_col() const { return on_surface(pos_) ? column_of(pos_) : -1; }
int Screen::get_row() const { return on_surface(pos_) ? row_of(pos_) : -1; }

void Screen::put(std::uint8_t ch, std::uint8_t attr) {
    surface_.set(pos_, make_cell(ch, attr));
    ++pos_;
}

void Screen::put_ch(std::uint8_t ch) {
    surface_.set_char(pos_, ch);
    ++pos_;
}

void Screen::put_char(std::uint8_t ch) { put_ch(ch); }

void Screen::put_char_at(std::uint8_t ch, int col, int row) {
    set_pos(col, row);
    put_ch(ch);
}

void Screen::repeat_char(std::uint8_t ch, int n) {
    for (int i = 0; i < n; ++i) put_ch(ch);
}

void Screen::repeat_char_at(std::uint8_t ch, int n, int col, int row) {
    set_pos(col, row);
    repeat_char(ch, n);
}

int Screen::put_text(std::string_view s) {
    int n = 0;
    for (char c : s) {
        if (c == '\0') break;
        put_ch(static_cast<std::uint8_t>(c));
        ++n;
    }
    return n;
}

void Screen::put_text_padded(std::string_view s, int width) {
    if (width <= 0) return;
    // The padding follows the count actually written, since put_text may stop early at a NUL: "ab"
    // in width 5 gets three blanks.
    int n = put_text(s.substr(0, static_cast<std::size_t>(width)));
    repeat_char(' ', width - n);
}

// Fills exactly `digits` places (at most 10) from the right, with leading zeros and surplus high
// digits dropped: in three places 7 shows as 007 and 1234 as 234. The sign takes one more cell,
// with + for zero; without it a negative value shows only its magnitude.
void Screen::put_number(long value, int digits, bool with_sign) {
    long long magnitude = value;
    if (magnitude < 0) magnitude = -magnitude;
    if (with_sign) put_ch(value < 0 ? '-' : '+');
    char text[MAX_DIGITS];
    int count = std::clamp(digits, 0, MAX_DIGITS);
    for (int i = count - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    put_text(std::string_view(text, static_cast<std::size_t>(count)));
}

void Screen::put_number_at(long value, int col, int row, int digits, bool with_sign) {
    set_pos(col, row);
    put_number(value, digits, with_sign);
}

void Screen::put_cell(std::uint8_t ch, std::uint8_t attr) { put(ch, attr); }

void Screen::put_cell_at(std::uint8_t ch, std::uint8_t attr, int col, int row) {
    set_pos(col, row);
    put(ch, attr);
}

void Screen::repeat_cell(std::uint8_t ch, std::uint8_t attr, int n) {
    for (int i = 0; i < n; ++i) put(ch, attr);
}

int Screen::put_hot_text(std::string_view s, std::uint8_t attr, std::uint8_t hot_attr) {
    int n = 0;
    bool hot = false;
    for (char c : s) {
        if (c == '\0') break;
        // A $ right after a marker is ordinary text, so "$$" shows one $ in hot_attr.
        if (c == '$' && !hot) {
            hot = true;
            continue;
        }
        put(static_cast<std::uint8_t>(c), hot ? hot_attr : attr);
        hot = false;
        ++n;
    }
    return n;
}

void Screen::put_glyph_at(int index, std::uint8_t attr, int col, int row) {
    if (index < 0 || index >= BUSY_GLYPH_COUNT) return;
    // The cell is worked out locally because set_pos would move the position under the drawing
    // thread.
    int cell = on_surface(col, row) ? cell_index(col, row) : OFF_SURFACE;
    surface_.set(cell, make_cell(BUSY_GLYPHS[static_cast<std::size_t>(index)], attr));
}

void Screen::write_char(std::uint8_t ch) { put(ch, attr_); }

void Screen::write_char_at(std::uint8_t ch, int col, int row) {
    set_pos(col, row);
    put(ch, attr_);
}

void Screen::write_repeat_at(std::uint8_t ch, int n, int col, int row) {
    set_pos(col, row);
    repeat_cell(ch, attr_, n);
}

void Screen::write_text(std::string_view s) {
    for (char c : s) {
        if (c == '\0') break;
        put(static_cast<std::uint8_t>(c), attr_);
    }
}

void Screen::write_mark_at(std::uint8_t ch, int col, int row) {
    set_pos(col, row);
    // For a ch other than x, repeated calls alternate between the two, because a cell holding x no
    // longer matches ch.
    put(char_here() == ch ? 'x' : ch, attr_);
}

void Screen::clear_line(int row) {
    write_repeat_at(' ', COLUMNS - 2, 1, row);
    // The 78 blanks leave the position on column 79, in the frame, so it is set back.
    set_pos(1, row);
}

// Both corners are included: columns 10 to 14 take 5 blanks in each row. The position ends just
// after the last blank.
void Screen::clear_rect(int col1, int row1, int col2, int row2) {
    for (int row = row1; row <= row2; ++row) write_repeat_at(' ', col2 - col1 + 1, col1, row);
}

void Screen::set_attr(std::uint8_t attr) { surface_.set_attr(pos_, attr); }

void Screen::set_attr_at(std::uint8_t attr, int col, int row) {
    set_pos(col, row);
    set_attr(attr);
}

void Screen::set_attr_run(std::uint8_t attr, int n, int col, int row) {
    set_pos(col, row);
    for (int i = 0; i < n; ++i) {
        surface_.set_attr(pos_, attr);
        ++pos_;
    }
}

// Reading moves the position to this cell, so a caller in the middle of a run of writes must set
// it again.
Cell Screen::cell_at(int col, int row) {
    set_pos(col, row);
    return surface_.get(pos_);
}

// Resets the cells, the position and the cursor shape; the current attribute and the cursor's
// place stay as they were.
void Screen::screen_init() {
    surface_.fill(make_cell(' ', 0x07));
    pos_ = 0;
    set_cursor_shape(6, 7);
}

void Screen::screen_restore() { set_cursor_shape(12, 13); }

void Screen::set_cursor_shape(int start_line, int end_line) {
    cursor_.start_line = static_cast<std::uint8_t>(start_line);
    cursor_.end_line = static_cast<std::uint8_t>(end_line);
}

void Screen::set_cursor(int col, int row) {
    cursor_.col = col;
    cursor_.row = row;
}

}  // namespace shared::screen
