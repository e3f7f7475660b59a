#pragma once
// Text on the view area: a stretch of lines on rows 6..44, as the File,
// Sysex, Info and Help views show them.
//
// Character k of a line goes to column k + 1; characters below 32 show as
// blanks; a line longer than 78 characters shows 77 and a right arrow at
// column 78. With end_rule, the row after the text's end gets a horizontal
// line; the rows below it are blanked.

#include <string>
#include <string_view>

#include "seq/ui/notes_text.h"

#include "seq/ui/ui_context.h"

namespace seq::ui {

inline constexpr int TEXT_FIRST_ROW = 6;
inline constexpr int TEXT_LAST_ROW = 44;
inline constexpr int TEXT_ROWS = TEXT_LAST_ROW - TEXT_FIRST_ROW + 1;  // 39

// Shows the text (lines separated by line feeds) from line first_line on.
void show_text_lines(UiContext& c, std::string_view text, int first_line, bool end_rule);
// One line on one row (columns 1..78), cut with the arrow when longer. With
// `pictures`, characters below 32 show as their code page 437 glyphs (the
// arrows a listing line cuts its names with).
void show_text_row(UiContext& c, std::string_view line, int row, bool pictures = false);

// UTF-8 as code page 437 bytes, one per character (a character the code page
// lacks shows as '?'), for names from the file system.
std::string cp437_text(std::string_view utf8);

// s fitted to width cells: cut with a right arrow in the last cell when longer.
std::string clipped(std::string_view s, int width);

// The notes and the help text as the Info and Help views show them, in A_GEN:
// the lines from `first_line` on, every row to 44 written (after a rule with
// `end_rule`), and one line redrawn on its row (nothing when that row is not
// shown), telling where the line lies in the text.
void show_slot_text(UiContext& c, std::string_view text, int first_line, bool end_rule);
TextLine show_slot_line(UiContext& c, std::string_view text, int line, int top);

}  // namespace seq::ui
