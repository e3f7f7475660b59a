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

// Blanks the screen and draws the frame, the status line's fixed parts and the view menu.
void draw_frame(UiContext& c);
// Blanks rows 3..44 (columns 1..78); the title at column 1 of row 3; a rule
// of 78 cells on row rule_row + 3 when rule_row is not 0.
void clear_view(UiContext& c, std::string_view title, int rule_row);
// Row 4: "tk:", the track number in 2 digits, " [", the name padded to 17, "]".
void show_track_title(UiContext& c, int track, std::string_view name);

}  // namespace seq::ui
