#pragma once
// The viewport: which rows of the surface a terminal shows when it has fewer
// rows than the program uses.
//
// The surface's area (50 rows, 25 for the manual viewer) is cut in three by
// the screen's ViewLayout: the fixed rows at the top, the fixed rows at the
// bottom, and the rows between, which scroll. A terminal of at least
// `area_rows` rows shows everything as it is. A shorter one shows the fixed
// rows where they belong on its own rows (top rows first, bottom rows last)
// and as many scrolling rows between as fit, moved as little as keeps the
// focus in sight. When the fixed rows alone would fill the terminal, all
// rows scroll together.
//
// Rows scrolled away are marked in the last column of the first and last
// scrolling rows shown: an up arrow when rows are hidden above, a down arrow
// when rows are hidden below (the frame's right border in the suite's views).

#include "shared/screen/view_layout.h"

namespace platform::term {

inline constexpr int MIN_VIEWPORT_ROWS = 24;

struct Viewport {
    int area_rows = 0;   // rows of the surface in use
    int term_rows = 0;   // rows of the terminal (only those up to area_rows are used)
    int top = 0;         // fixed rows at the top
    int bottom = 0;      // fixed rows at the bottom
    int scroll = 0;      // scrolling rows hidden above
    int shown = 0;       // scrolling rows shown
    int middle = 0;      // scrolling rows in all

    bool more_above() const { return scroll > 0; }
    bool more_below() const { return scroll + shown < middle; }
    // Terminal rows holding the surface: min(term_rows, area_rows).
    int rows() const { return top + shown + bottom; }
    // The surface row shown on terminal row `t` (0 .. rows() - 1), -1 outside.
    int surface_row(int t) const;
    // The terminal row showing surface row `r`, -1 when it is scrolled away.
    int terminal_row(int r) const;
    // The terminal rows that carry the scroll marks (-1 when none is drawn).
    int up_mark_row() const { return more_above() ? top : -1; }
    int down_mark_row() const { return more_below() ? top + shown - 1 : -1; }

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The viewport for a terminal of `term_rows`, given the screen's layout, its
// focus row (the prompt's field, else the layout's focus; -1 none) and the
// scroll the last frame had, which is kept while the focus stays in sight.
Viewport plan_viewport(int term_rows, int area_rows, const shared::screen::ViewLayout& layout, int focus_row,
                       int previous_scroll);

}  // namespace platform::term
