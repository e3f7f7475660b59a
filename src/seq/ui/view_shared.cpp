// What the Note and Event views share: the window, the cursor's saved cells
// and the increment fields of row 4.
#include <algorithm>

#include "seq/ui/navigation.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

using namespace shared::screen;

TimeWindow view_window(const UiContext& c, std::int32_t cursor_beat) {
    return time_window(c.ui.unit, ticks_per_column_for(c.ui.unit), cursor_beat);
}

void restore_cells(Screen& s, CursorCells& saved) {
    for (int i = saved.count - 1; i >= 0; --i) {
        const SavedCell& sc = saved.cells[static_cast<std::size_t>(i)];
        s.put_cell_at(cell_char(sc.cell), cell_attr(sc.cell), sc.col, sc.row);
    }
    saved.count = 0;
}

void change_cell(Screen& s, CursorCells& saved, int col, int row, std::uint8_t attr, std::uint8_t ch) {
    if (!on_surface(col, row) || saved.count >= CursorCells::MAX) return;
    const Cell was = s.cell_at(col, row);
    saved.cells[static_cast<std::size_t>(saved.count++)] =
        SavedCell{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row), was};
    s.put_cell_at(ch ? ch : cell_char(was), attr, col, row);
}

void show_increment_fields(UiContext& c) {
    Screen& s = c.screen;
    const UiState& ui = c.ui;
    const bool divisions = ui.unit_flags & song::UNIT_BY_DIVISIONS;
    s.set_current_attr(c.config.A_GEN());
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

void show_position_field(UiContext& c, std::int32_t beat, int tick) {
    Screen& s = c.screen;
    s.put_number(std::clamp<std::int32_t>(beat, 0, 9999), 4, false);
    s.put_char(':');
    if (c.ui.unit_flags & song::UNIT_BY_DIVISIONS) {
        s.put_number(tick / std::max(1, c.ui.increment), 2, false);
        s.put_char('\'');
    } else {
        s.put_number(tick, 3, false);
    }
}

}  // namespace seq::ui
