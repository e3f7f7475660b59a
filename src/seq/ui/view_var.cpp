/*
 * Draws the track list with each track's playback settings and the highlight that marks the
 * current track and column. A display pass enters at draw_var, which repaints the whole list, only
 * the current row, or no row at all, depending on the flags in the UI state. Repainting a row
 * wipes its highlight, so move_var_cursor runs after it. That method takes the highlight off the
 * place remembered in the drawn state, sets it at the new one and remembers that for the next
 * pass.
 */
#include "seq/ui/view_var.h"

#include <algorithm>

#include "seq/ui/display.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int SETTINGS_COLUMN = 31;

// The limit keeps any index within the 21 entries of the table.
const VarColumn& var_column(int i) { return VAR_COLUMNS[std::clamp(i, 0, 20)]; }

// The dashes are as wide as the number, so the columns stay aligned.
void put_initial(Screen& s, int value, bool shown, int col, int row) {
    s.set_pos(col, row);
    if (shown && value != song::NO_VALUE)
        s.put_number(value, 3, false);
    else
        s.put_text("---");
}

}  // namespace

// Clears and rewrites one row from column 31 on in the general attribute, which also removes a
// highlight there; the caller has to have the cursor drawn again.
void Display::draw_var_row(int t) {
    Screen& s = c_.screen;
    const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
    const int row = track_row(t);
    const bool fixed = h.has_fixed_channel();
    s.set_current_attr(c_.config.A_GEN());
    s.write_repeat_at(' ', 78 - SETTINGS_COLUMN + 1, SETTINGS_COLUMN, row);
    put_initial(s, h.initial_volume, fixed, 31, row);
    put_initial(s, h.initial_balance, fixed, 35, row);
    s.put_number_at(h.key_transpose, 39, row, 3, true);
    s.put_number_at(h.velocity_transpose, 44, row, 3, true);
    s.put_number_at(h.delay, 49, row, 3, true);
    s.set_pos(54, row);
    // 0xFFFF stands for no looping beat.
    if (h.looping_beat == 0xFFFF)
        s.put_text("----");
    else
        s.put_number(h.looping_beat, 4, false);
    s.set_pos(59, row);
    if (!h.looping_on())
        s.put_text("00");
    else if (h.loop_count() == song::LOOPS_ENDLESS)
        s.put_text("hi");
    else
        s.put_number(h.loop_count(), 2, false);
    s.put_char_at(h.filters_on() ? '+' : '-', 62, row);
    s.set_pos(64, row);
    // One character per filter bit, lowest bit first, in columns 64 to 70: bits 0 and 2 set give
    // "+-+----". Stars show that filtering as a whole is off.
    for (int k = 0; k < 7; ++k) s.put_char(!h.filters_on() ? '*' : (h.filters & (1 << k)) ? '+' : '-');
    s.set_pos(72, row);
    if (h.initial_bank < 0)
        s.put_text("-----");
    else
        s.put_number(h.initial_bank, 5, false);
}

void Display::draw_var() {
    // Rows 3 and 4 (titles, ruler) stay; the current track is the focus.
    declare_view_rows(c_, 2, track_row(c_.current_track()));
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    const int track = c_.current_track();
    // Any difference from what was last drawn, or any redraw, calls for the cursor to be placed
    // anew.
    if (track != d.track || ui.var_column != d.var_column || ui.redraw != REDRAW_NONE) ui.cursor_moved = true;
    if (ui.redraw != REDRAW_NONE) {
        if (ui.redraw == REDRAW_ALL) {
            clear_view(c_, "", 1);
            c_.menus.show_menu(c_.idle() ? VAR_MENU_IDLE : VAR_MENU_PASS, COMMAND_MENU_LINE);
            if (char l = var_column(ui.var_column).letter) c_.menus.select_hot(l, COMMAND_MENU_LINE);
        }
        draw_track_list_header();
        c_.screen.set_pos(SETTINGS_COLUMN, VIEW_FIRST_ROW);
        c_.screen.write_text(VAR_HEADER);
        for (int t = 0; t < song::TRACK_COUNT; ++t) {
            draw_track_list_row(t);
            draw_var_row(t);
        }
        ui.redraw = REDRAW_NONE;
        ui.track_dirty = false;
        d.view = VIEW_VAR;
        d.track = -1;  // nothing of the old cursor is left on screen
    } else if (ui.track_dirty) {
        // Only the current track's row is repainted; the cursor is then requested because its
        // highlight there is gone.
        draw_track_list_row(track);
        draw_var_row(track);
        ui.track_dirty = false;
        ui.cursor_moved = true;
    }
    if (ui.cursor_moved) move_var_cursor();
}

void Display::move_var_cursor() {
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    Screen& s = c_.screen;
    // After a full repaint the remembered track is -1, and there is no old highlight to remove.
    if (song::is_track_slot(d.track)) {
        const int row = track_row(d.track);
        const VarColumn& old = var_column(d.var_column);
        s.set_attr_run(c_.config.A_GEN(), 2, 1, row);
        s.set_attr_run(c_.config.A_GEN(), old.width, old.first, row);
    }
    const int track = c_.current_track();
    const int row = track_row(track);
    const VarColumn& cur = var_column(ui.var_column);
    // Set after the old highlight is removed: when only the column changes, both share a row, and
    // the reverse order would clear the new track number highlight.
    s.set_attr_run(c_.config.A_PARAMHI(), 2, 1, row);
    s.set_attr_run(c_.config.A_PARAMHI(), cur.width, cur.first, row);
    d.track = track;
    d.var_column = ui.var_column;
    ui.cursor_moved = false;
}

}  // namespace seq::ui
