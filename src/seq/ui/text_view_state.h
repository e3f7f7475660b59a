#pragma once
// What the Info and Help views keep between passes (part of UiState).

namespace seq::ui {

struct InfoViewState {
    int line = 0;    // cursor line, 0..line count
    int column = 0;  // 0..77
    int first_shown = 0;
    int line_count = 1;
    // Requests to the display and what it drew last.
    bool text_dirty = true;   // every shown line
    bool line_dirty = false;  // the cursor line
    int drawn_line = -1;
    int drawn_column = -1;
    int drawn_first = -1;
};

struct HelpViewState {
    bool loaded = false;  // the help text is in the listing slot
    int first_shown = 0;
    int line_count = 0;
    int drawn_first = -1;
};

}  // namespace seq::ui
