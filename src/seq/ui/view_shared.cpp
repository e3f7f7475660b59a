// What the Note and Event views share: the window, the cursor's saved cells
// and the increment fields of row 4.
#include <algorithm>

#include "seq/ui/navigation.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

using namespace shared::screen;

// Both views take their window from here, so the same unit and beat show the same stretch in each.
TimeWindow view_window(const UiContext& c, std::int32_t cursor_beat) {
    return time_window(c.ui.unit, ticks_per_column_for(c.ui.unit), cursor_beat);
}

// Goes backwards because a cell may have been saved twice: its second copy already holds a cursor
// colour, and the first, written last, brings back the original.
void restore_cells(Screen& s, CursorCells& saved) {
    for (int i = saved.count - 1; i >= 0; --i) {
        const SavedCell& sc = saved.cells[static_cast<std::size_t>(i)];
        s.put_cell_at(cell_char(sc.cell), cell_attr(sc.cell), sc.col, sc.row);
    }
    saved.count = 0;
}

void change_cell(Screen& s, CursorCells& saved, int col, int row, std::uint8_t attr, std::uint8_t ch) {
    // A cell that cannot be saved is not changed either, so the cursor leaves nothing behind that
    // restore_cells could not undo.
    if (!on_surface(col, row) || saved.count >= CursorCells::MAX) return;
    const Cell was = s.cell_at(col, row);
    saved.cells[static_cast<std::size_t>(saved.count++)] =
        SavedCell{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row), was};
    s.put_cell_at(ch ? ch : cell_char(was), attr, col, row);
}

// Later layers overwrite earlier ones in the same column: labels first, then jokers, then block
// marks.
void draw_view_ruler(UiContext& c, const TimeWindow& w) {
    constexpr std::uint8_t DOWN_ARROW = 0x19;
    Screen& s = c.screen;
    s.set_current_attr(c.config.A_GEN());
    // Mended: the whole width of the window is blanked, not 72 of its 75 cells.
    s.write_repeat_at(' ', WINDOW_MAX_COLUMNS, WINDOW_FIRST_COLUMN, RULER_ROW);
    // A unit of 16 with a label every 4 beats gets labels at offsets 0, 4, 8 and 12; the beat
    // after the window gets none. label_every must be above 0 or the loop would not advance.
    for (int e = 0; e <= w.unit - w.label_every; e += w.label_every) {
        s.set_pos(w.column(w.first + e, 0), RULER_ROW);
        s.put_char(DOWN_ARROW);
        s.put_number(w.first + e, 4, false);
    }
    if (c.ui.show_jokers) {
        // Jokers are lettered by index, the first one 'A'.
        const song::Jokers& j = c.song.state.jokers;
        for (int i = 0; i < j.size(); ++i)
            if (j[i] >= w.first && j[i] <= w.first + w.unit - w.label_every)
                s.put_cell_at(static_cast<std::uint8_t>('A' + i), c.config.A_JOKER(), w.column(j[i], 0), RULER_ROW);
    }
    // A negative beat stands for a mark that is not set.
    const song::BlockSelection& sel = c.song.state.selection;
    if (sel.begin_beat >= 0 && w.holds(sel.begin_beat))
        s.put_cell_at('b', c.config.A_GSEL(), w.column(sel.begin_beat, sel.begin_tick), RULER_ROW);
    if (sel.end_beat >= 0 && w.holds(sel.end_beat))
        s.put_cell_at('e', c.config.A_GSEL(), w.column(sel.end_beat, sel.end_tick), RULER_ROW);
}

void show_increment_fields(UiContext& c) {
    Screen& s = c.screen;
    const UiState& ui = c.ui;
    const bool divisions = ui.unit_flags & song::UNIT_BY_DIVISIONS;
    s.set_current_attr(c.config.A_GEN());
    // Five characters of unit text, then three of increment; "hi " is padded and the divisor has a
    // suffix letter, so each form covers the one before.
    s.set_pos(28, FIELDS_ROW);
    s.write_text(divisions ? "div  " : "tick ");
    if (!divisions) {
        s.put_number(ui.increment, 3, false);
    } else if (ui.increment_divisor == 0) {
        s.put_text("hi ");
    } else {
        s.put_number(ui.increment_divisor, 2, false);
        s.put_char((ui.unit_flags & song::UNIT_TRIPLETS) ? 't' : 'b');
    }
}

// Both forms are 8 characters wide, which keeps the fields after them in place. The beat is
// limited to the four digits available.
void show_position_field(UiContext& c, std::int32_t beat, int tick) {
    Screen& s = c.screen;
    s.put_number(std::clamp<std::int32_t>(beat, 0, 9999), 4, false);
    s.put_char(':');
    if (c.ui.unit_flags & song::UNIT_BY_DIVISIONS) {
        // With an increment of 48, tick 96 shows as 2. The lower bound of 1 prevents a division by
        // zero.
        s.put_number(tick / std::max(1, c.ui.increment), 2, false);
        s.put_char('\'');
    } else {
        s.put_number(tick, 3, false);
    }
}

}  // namespace seq::ui
