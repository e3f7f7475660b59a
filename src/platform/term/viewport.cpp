/*
 * Plans which surface rows fit a short terminal and maps rows both ways between the two; the
 * mappings rely on the row counts plan_viewport() worked out.
 */
#include "platform/term/viewport.h"

#include <algorithm>

namespace platform::term {

int Viewport::surface_row(int t) const {
    if (t < 0 || t >= rows()) return -1;
    if (t < top) return t;
    // With top 2, shown 20 and scroll 10, terminal row 5 shows surface row 15.
    if (t < top + shown) return top + scroll + (t - top);
    return area_rows - bottom + (t - top - shown);
}

int Viewport::terminal_row(int r) const {
    if (r < 0 || r >= area_rows) return -1;
    if (r < top) return r;
    if (r >= area_rows - bottom) return top + shown + (r - (area_rows - bottom));
    const int k = r - top - scroll;
    return k >= 0 && k < shown ? top + k : -1;
}

Viewport plan_viewport(int term_rows, int area_rows, const shared::screen::ViewLayout& layout, int focus_row,
                       int previous_scroll) {
    Viewport v;
    v.area_rows = std::max(area_rows, 1);
    v.term_rows = term_rows;
    if (term_rows >= v.area_rows) {
        v.middle = v.shown = v.area_rows;
        return v;
    }
    v.top = std::clamp(layout.fixed_top, 0, v.area_rows);
    v.bottom = std::clamp(layout.fixed_bottom, 0, v.area_rows - v.top);
    if (v.top + v.bottom >= term_rows) v.top = v.bottom = 0;  // nothing would scroll
    v.middle = v.area_rows - v.top - v.bottom;
    v.shown = std::max(term_rows, 1) - v.top - v.bottom;

    const int most = v.middle - v.shown;
    int scroll = std::clamp(previous_scroll, 0, most);
    const int first = focus_row - v.top;  // the focus within the scrolling rows
    const int height = std::max(layout.focus_rows, 1);
    // No focus scrolls back to the top, while a focus in a fixed row keeps the previous scroll.
    if (focus_row < 0) {
        scroll = 0;
    } else if (first >= 0 && first < v.middle) {
        const int last = std::min(first + height, v.middle) - 1;
        if (last >= scroll + v.shown) scroll = last - v.shown + 1;
        // Tested after the bottom edge, so a focus taller than the shown rows keeps its first row
        // in sight.
        if (first < scroll) scroll = first;
    }
    v.scroll = std::clamp(scroll, 0, most);
    return v;
}

}  // namespace platform::term
