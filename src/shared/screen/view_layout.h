#pragma once
// What a screen tells the presenter about its rows, so that a terminal with
// fewer rows than the surface still shows what matters (the viewport of
// platform/term/viewport.h).
//
// A view names the rows that always stay on screen — `fixed_top` rows from
// row 0 down, `fixed_bottom` rows ending at the last row the program uses
// (row 49 of 50, row 24 of 25) — and the rows of its focus: the current
// track, the current line of a text, the key row under the cursor. The rows
// between the fixed ones scroll, as little as keeps the focus in sight; with
// no focus (-1) they show from their top. A prompt's field wins over the
// view's focus while the prompt is open (Screen::set_field_row).
//
// The hint is read by the presenter with the surface it belongs to, on the
// drawing thread, so a view declares it in the same pass that draws the
// rows it names.

namespace shared::screen {

struct ViewLayout {
    int fixed_top = 0;     // rows 0 .. fixed_top - 1 stay
    int fixed_bottom = 0;  // the last fixed_bottom rows of the used area stay
    int focus_row = -1;    // first row of the focus; -1: none
    int focus_rows = 1;    // rows the focus covers from focus_row

    friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

}  // namespace shared::screen
