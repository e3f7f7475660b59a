#pragma once
// The screen frame of kol and the view area inside it.
//
//   row 0        top line, a junction at column 5
//   row 1        status line: "KOLM" | fields (the status line's own layout)
//   row 2        rule, junctions at 0, 5 and 79
//   rows 3..44   the view area, columns 1..78
//   row 45       rule
//   rows 46..48  menu lines 0..2 (48 is the message line)
//   row 49       bottom line
//
// All of it in A_GEN with the light box-drawing characters of code page 437.

#include <string_view>

#include "seq/ui/ui_context.h"

namespace seq::ui {

inline constexpr int VIEW_FIRST_ROW = 3;
inline constexpr int VIEW_LAST_ROW = 44;
inline constexpr int TRACK_FIRST_ROW = 5;  // track t is drawn on row t + 5
inline constexpr int VIEW_MENU_LINE = 0;
inline constexpr int COMMAND_MENU_LINE = 1;

inline constexpr std::string_view VIEW_MENU =
    "VIEW: $Global $Var f$Ull $Note $Evt($Ctrl,$Aft,$Prg,$Bdr,$Tpo) $File $Sysex $Info $Look $Help";

constexpr int track_row(int track) { return track + TRACK_FIRST_ROW; }

// On a terminal shorter than 50 rows (the viewport, shared/screen/view_layout.h)
// every view keeps the frame's top (rows 0..2: the status line between its
// rules) and bottom (rows 45..49: the rule, the three menu lines, the bottom
// line) in sight, and the rows between scroll to keep its focus visible.
//
// Each view declares, in every display pass, how many rows of its own under
// the top stay too (`header_rows`: the Global view's labels and ruler, a
// list's column titles) and the row of its focus (`focus_row`, -1 for none:
// the area shows from its top; `focus_rows` when the focus is taller). The
// display pass declares (0, -1) before it draws the current view, so a view
// that declares nothing still scrolls sanely. Prompts need nothing: the
// field being edited is the focus while it is open.
//
//   Global, Var, Full views   header_rows 2 (rows 3, 4), focus track_row(current track)
//   a text view (Help, Info)  its title rows, focus the current line's row
//   the Note view             its title and key-name rows, focus the cursor's key row
void declare_view_rows(UiContext& c, int header_rows, int focus_row, int focus_rows = 1);

// Blanks the screen and draws the frame, the status line's fixed parts and the view menu.
void draw_frame(UiContext& c);
// Blanks rows 3..44 (columns 1..78); the title at column 1 of row 3; a rule
// of 78 cells on row rule_row + 3 when rule_row is not 0.
void clear_view(UiContext& c, std::string_view title, int rule_row);
// Row 4: "tk:", the track number in 2 digits, " [", the name padded to 17, "]".
void show_track_title(UiContext& c, int track, std::string_view name);

}  // namespace seq::ui
