#pragma once
// The drawing primitives of the suite, on one Surface.
//
// A Screen keeps the two pieces of shared drawing state, the current position
// (a cell index) and the current attribute, and the cursor the presenter
// shows. Every operation that writes cells moves the position one cell on per
// cell written, running on into the next row; operations taking a column and a
// row set the position there first.
//
// Clipping: a position set from a column or row outside 80 x 50 is off the
// surface, and so is one advanced past the last cell; writes there are dropped
// and counted by the Surface (tests assert the count stays 0). Reads there give
// 0. get_col and get_row report -1 for a position off the surface.
//
// Only put_glyph_at may be called from another thread (the timer's busy
// glyph); everything else belongs to the program's drawing thread.

#include <cstdint>
#include <string_view>

#include "shared/screen/surface.h"
#include "shared/screen/view_layout.h"

namespace shared::screen {

// Cursor shape and place as the BIOS kept them. Start line bit 5 hides it.
struct Cursor {
    int col = 0;
    int row = 0;
    std::uint8_t start_line = 6;
    std::uint8_t end_line = 7;
    bool visible() const { return (start_line & 0x20) == 0; }
    // Scan lines 0..7 from the top: a block; the bottom lines only: underline.
    bool block() const { return start_line <= 1; }
};

// Bits of draw_bar's flags.
inline constexpr int BAR_BEGINS_BEFORE = 0x01;
inline constexpr int BAR_CONTINUES_AFTER = 0x02;

// Cells of the time grid that draw_dots fills.
inline constexpr int TIME_GRID_CELLS = 48;

class Screen {
public:
    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }
    const Cursor& cursor() const { return cursor_; }

    // -- position and attribute
    void set_pos(int col, int row);
    void advance(int n) { pos_ += n; }
    int get_col() const;
    int get_row() const;
    int position() const { return pos_; }  // cell index; may be off the surface
    std::uint8_t current_attr() const { return attr_; }
    void set_current_attr(std::uint8_t attr) { attr_ = attr; }

    // -- characters only (attributes on the surface stay)
    void put_char(std::uint8_t ch);
    void put_char_at(std::uint8_t ch, int col, int row);
    void repeat_char(std::uint8_t ch, int n);
    void repeat_char_at(std::uint8_t ch, int n, int col, int row);
    // Writes up to a NUL or the end of `s`; returns the characters written.
    int put_text(std::string_view s);
    void put_text_padded(std::string_view s, int width);
    void put_number(long value, int digits, bool with_sign);
    void put_number_at(long value, int col, int row, int digits, bool with_sign);

    // -- characters with a given attribute
    void put_cell(std::uint8_t ch, std::uint8_t attr);
    void put_cell_at(std::uint8_t ch, std::uint8_t attr, int col, int row);
    void repeat_cell(std::uint8_t ch, std::uint8_t attr, int n);
    // "$" is not shown and gives the character after it hot_attr; returns cells written.
    int put_hot_text(std::string_view s, std::uint8_t attr, std::uint8_t hot_attr);
    // Busy glyph 0..4 at a cell, leaving position and attribute alone; thread-safe.
    void put_glyph_at(int index, std::uint8_t attr, int col, int row);

    // -- characters with the current attribute
    void write_char(std::uint8_t ch);
    void write_char_at(std::uint8_t ch, int col, int row);
    void write_repeat_at(std::uint8_t ch, int n, int col, int row);
    void write_text(std::string_view s);
    // Writes ch, or x when the cell already holds ch.
    void write_mark_at(std::uint8_t ch, int col, int row);
    // Blanks columns 1..78 (the frame stays), then the position goes to column 1.
    void clear_line(int row);
    void clear_rect(int col1, int row1, int col2, int row2);

    // -- attributes only
    void set_attr(std::uint8_t attr);
    void set_attr_at(std::uint8_t attr, int col, int row);
    void set_attr_run(std::uint8_t attr, int n, int col, int row);

    // -- reading back
    std::uint8_t char_here() const { return cell_char(surface_.get(pos_)); }
    std::uint8_t attr_here() const { return cell_attr(surface_.get(pos_)); }
    Cell cell_at(int col, int row);

    // -- drawing for the views
    void draw_bar(int length, int col, int row, int flags);
    void draw_column(std::uint8_t ch, int col, int row, int n);
    void draw_dots(int from, int period, std::uint8_t attr, std::uint8_t mark_attr);

    // -- cursor and mode
    void screen_init();     // blank surface, underline cursor (lines 6..7)
    void screen_restore();  // cursor lines 12..13, the shape left at exit
    void hide_cursor() { set_cursor_shape(0x20, 0x20); }
    void set_cursor_shape(int start_line, int end_line);
    void set_cursor(int col, int row);

    // -- the rows a short terminal keeps (view_layout.h)
    void set_layout(const ViewLayout& layout) { layout_ = layout; }
    const ViewLayout& layout() const { return layout_; }
    // The row of the field a prompt edits, -1 when none is open; it is the
    // focus while set. Returns the row it replaces, for nested prompts.
    int set_field_row(int row) {
        const int before = field_row_;
        field_row_ = row;
        return before;
    }
    int field_row() const { return field_row_; }

private:
    void put(std::uint8_t ch, std::uint8_t attr);  // one cell, advancing
    void put_ch(std::uint8_t ch);                  // character only, advancing
    bool free_grid_cell(int index) const;

    Surface surface_;
    int pos_ = 0;
    std::uint8_t attr_ = 0x07;
    Cursor cursor_;
    ViewLayout layout_;
    int field_row_ = -1;
};

}  // namespace shared::screen
