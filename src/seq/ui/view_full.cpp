// The Full view: every track's whole name (75 characters).
#include "seq/ui/display.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// The name field fills columns 4 to 78 (4 + 75 - 1), behind the two-digit track number in columns
// 1 and 2 and a blank in column 3.
constexpr int NAME_COLUMN = 4;
constexpr int NAME_WIDTH = 75;

}  // namespace

// Works in two stages: any redraw request or dirty track repaints all the rows in the general
// colour, then move_full_cursor lays the highlight over the current one. A mere change of track
// skips the first stage.
void Display::draw_full() {
    // Rows 3 and 4 (titles, ruler) stay; the current track is the focus.
    declare_view_rows(c_, 2, track_row(c_.current_track()));
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    Screen& s = c_.screen;
    const int track = c_.current_track();
    // A repaint wipes the highlight, so it counts as a cursor move even when the track stays the
    // same.
    if (track != d.track || ui.redraw != REDRAW_NONE || ui.track_dirty) ui.cursor_moved = true;
    if (ui.redraw != REDRAW_NONE || ui.track_dirty) {
        ui.var_column = VAR_COLUMN_NAME;
        if (ui.redraw == REDRAW_ALL) {
            clear_view(c_, "", 1);
            c_.menus.show_menu("$name", COMMAND_MENU_LINE);
            c_.menus.select_hot('n', COMMAND_MENU_LINE);
        }
        s.set_current_attr(c_.config.A_GEN());
        s.set_pos(1, VIEW_FIRST_ROW);
        s.write_text("tk name");
        for (int t = 0; t < song::TRACK_COUNT; ++t) {
            const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
            const int row = track_row(t);
            s.set_attr_run(c_.config.A_GEN(), 78, 1, row);
            s.put_number_at(t, 1, row, 2, false);
            s.put_char(' ');
            s.set_pos(NAME_COLUMN, row);
            if (h.holds_data())
                s.put_text_padded(h.name, NAME_WIDTH);
            else
                s.repeat_char('.', NAME_WIDTH);
        }
        ui.redraw = REDRAW_NONE;
        ui.track_dirty = false;
        d.view = VIEW_FULL;
        // The fresh rows carry no highlight, so -1 tells move_full_cursor that there is no old row
        // to restore.
        d.track = -1;
    }
    if (ui.cursor_moved) move_full_cursor();
}

void Display::move_full_cursor() {
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    Screen& s = c_.screen;
    // The old row is restored before the new one is lit, so the result is right even when both are
    // the same row. Column 3 is left out of both runs.
    if (song::is_track_slot(d.track)) {
        s.set_attr_run(c_.config.A_GEN(), 2, 1, track_row(d.track));
        s.set_attr_run(c_.config.A_GEN(), NAME_WIDTH, NAME_COLUMN, track_row(d.track));
    }
    const int row = track_row(c_.current_track());
    s.set_attr_run(c_.config.A_PARAMHI(), 2, 1, row);
    s.set_attr_run(c_.config.A_PARAMHI(), NAME_WIDTH, NAME_COLUMN, row);
    d.track = c_.current_track();
    ui.cursor_moved = false;
}

}  // namespace seq::ui
