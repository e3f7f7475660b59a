#pragma once
// The editor's screen, drawn whole from the editor's state each frame (the
// presenter sends only the cells that changed).
//
//   row 0      title: "KOLMFM", a bar, program, test channel, default note,
//              octave, test volume, thru channel, input and output file names
//   row 1      column header
//   rows 2-41  40 instruments, the current row and parameter highlighted
//   row 42     "Instrument: " and what the current instrument is
//   row 43     the help line of the current parameter
//   row 45     the "Value=" prompt, the quit question or a message
//   F1         the key help over the middle of the list, until a key

#include <string>

#include "fmedit/editor.h"
#include "shared/config/config_block.h"
#include "shared/screen/screen.h"

namespace fmedit {

inline constexpr int TITLE_ROW = 0;
inline constexpr int HEADER_ROW = 1;
inline constexpr int FIRST_LIST_ROW = 2;
inline constexpr int INSTRUMENT_ROW = FIRST_LIST_ROW + LIST_ROWS;  // 42
inline constexpr int HELP_ROW = INSTRUMENT_ROW + 1;                // 43
inline constexpr int MESSAGE_ROW = HELP_ROW + 2;                   // 45
inline constexpr int KEY_HELP_ROW = 16;

// The F1 text, lines ending with "\n".
extern const char* const KEY_HELP_TEXT;

// The title line's fields after "KOLMFM" and the bar (71 characters).
std::string title_fields(const Editor& editor);
// A file name as the title shows it: its last path component, cut to 12
// columns; "--------.---" for none.
std::string title_file_name(const std::string& path);

void draw_editor(shared::screen::Screen& screen, const Editor& editor, const shared::config::ConfigBlock& config);

// The screen row of the current instrument, the row a short terminal keeps in sight.
int focus_row(const Editor& editor);

}  // namespace fmedit
