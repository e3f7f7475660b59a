#pragma once
// Text shown on the view area (rows 6..44, columns 1..78), for the views that
// show a text slot: a character below 32 shows as a blank, a line longer than
// 78 characters as its first 77 and a right arrow at column 78.

#include <string_view>

#include "seq/ui/notes_text.h"
#include "seq/ui/ui_context.h"

namespace seq::ui {

inline constexpr int TEXT_FIRST_ROW = 6;
inline constexpr int TEXT_ROWS = 39;

// The text from line `first_line` on; when it ends before row 44 the next row
// gets a rule (with `end_rule`) and the rest is blanked.
void show_text_lines(UiContext& c, std::string_view text, int first_line, bool end_rule);
// Redraws line `line` on row line - top + 6 (nothing when that row is not
// shown) and tells where the line lies in the text.
TextLine show_text_line(UiContext& c, std::string_view text, int line, int top);

}  // namespace seq::ui
