/*
 * Draws the fixed border of the screen and gives the views their shared steps for the area inside
 * it. draw_frame fills the whole surface first, so a view has to be drawn after it. clear_view
 * then resets only the interior, and show_track_title writes over a row it has blanked. Both rely
 * on the screen's current attribute and write position.
 */
#include "seq/ui/view_frame.h"

#include <algorithm>

#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Code page 437 light box drawing beyond the two lines glyphs.h names.
constexpr std::uint8_t DOWN_AND_RIGHT = 0xDA;
constexpr std::uint8_t DOWN_AND_LEFT = glyph::LIGHT_DOWN_AND_LEFT;
constexpr std::uint8_t UP_AND_RIGHT = 0xC0;
constexpr std::uint8_t UP_AND_LEFT = 0xD9;
constexpr std::uint8_t VERTICAL_AND_RIGHT = 0xC3;
constexpr std::uint8_t VERTICAL_AND_LEFT = 0xB4;
constexpr std::uint8_t DOWN_AND_HORIZONTAL = 0xC2;
constexpr std::uint8_t UP_AND_HORIZONTAL = 0xC1;
constexpr std::uint8_t H = glyph::LIGHT_HORIZONTAL;
constexpr std::uint8_t V = glyph::LIGHT_VERTICAL;

constexpr int NAME_DIVIDER = 5;  // the line after "KOLM"

// The writes run on from column 0: one end piece, 78 line cells, then the other end piece in
// column 79.
void rule(Screen& s, int row, std::uint8_t left, std::uint8_t right) {
    s.put_char_at(left, 0, row);
    s.repeat_char(H, LAST_COLUMN - 1);
    s.put_char(right);
}

}  // namespace

void draw_frame(UiContext& c) {
    Screen& s = c.screen;
    const std::uint8_t gen = c.config.A_GEN();
    s.set_current_attr(gen);
    s.surface().fill(make_cell(' ', gen));
    rule(s, 0, DOWN_AND_RIGHT, DOWN_AND_LEFT);
    // Replaces a cell of the rule just drawn, so it must follow rule().
    s.put_char_at(DOWN_AND_HORIZONTAL, NAME_DIVIDER, 0);
    rule(s, 2, VERTICAL_AND_RIGHT, VERTICAL_AND_LEFT);
    s.put_char_at(UP_AND_HORIZONTAL, NAME_DIVIDER, 2);
    rule(s, 45, VERTICAL_AND_RIGHT, VERTICAL_AND_LEFT);
    rule(s, LAST_ROW, UP_AND_RIGHT, UP_AND_LEFT);
    for (int row = 1; row < LAST_ROW; ++row) {
        // These rows already end in junctions, which a plain vertical would overwrite.
        if (row == 2 || row == 45) continue;
        s.put_char_at(V, 0, row);
        s.put_char_at(V, LAST_COLUMN, row);
    }
    c.status.draw_frame();
    c.status.show_song_state(c.song.state, c.ui.step_entry);
    c.status.show_record_mode(c.ui.record_append);
    c.status.show_metronome(c.config.METRONOME());
    c.status.show_thru(c.config.MIDITHRU() != 0);
    c.services.show_macro_state();
    c.menus.show_menu(VIEW_MENU, VIEW_MENU_LINE);
}

void clear_view(UiContext& c, std::string_view title, int rule_row) {
    Screen& s = c.screen;
    s.set_current_attr(c.config.A_GEN());
    for (int row = VIEW_FIRST_ROW; row <= VIEW_LAST_ROW; ++row) s.write_repeat_at(' ', LAST_COLUMN - 1, 1, row);
    if (!title.empty()) {
        s.set_pos(1, VIEW_FIRST_ROW);
        s.write_text(title);
    }
    // The Event view passes 2, which puts the rule on row 5.
    if (rule_row != 0) s.write_repeat_at(H, LAST_COLUMN - 1, 1, rule_row + VIEW_FIRST_ROW);
}

// Sets no attribute itself; the padding wipes the tail of a longer previous name.
void show_track_title(UiContext& c, int track, std::string_view name) {
    Screen& s = c.screen;
    s.set_pos(1, VIEW_FIRST_ROW + 1);
    s.put_text("tk:");
    s.put_number(track, 2, false);
    s.put_text(" [");
    s.put_text_padded(name, 17);
    s.put_char(']');
}

void declare_view_rows(UiContext& c, int header_rows, int focus_row, int focus_rows) {
    ViewLayout layout;
    // With 4 header rows this gives 7, so rows 0..6 stay in sight.
    layout.fixed_top = VIEW_FIRST_ROW + std::max(header_rows, 0);
    // 50 - 45 keeps the last five rows.
    layout.fixed_bottom = ROWS - (VIEW_LAST_ROW + 1);
    layout.focus_row = focus_row;
    layout.focus_rows = focus_rows;
    c.screen.set_layout(layout);
}

}  // namespace seq::ui
