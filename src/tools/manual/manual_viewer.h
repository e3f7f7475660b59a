#pragma once
// ManualViewer: kolhelp's screen, 80 x 25 cells, and its keys.
//
//   row 0      heading (A_PARAMHI): the viewer's name, or "Line:nnnn" in text
//              mode; the search prompt and its answer at column 30
//   row 1      a bar of upper half blocks
//   rows 2-24  the contents (line number and title per entry) or 23 lines
//              of the text
//
// Contents: Up/Down, PgUp/PgDn (5 entries), Home/End select an entry, Enter
// shows the text from its line. Text: Up/Down, PgUp/PgDn (22 lines),
// Home/End move; Esc goes back to the contents. Alt+F searches (case
// ignored) from the line after the text position, Alt+A searches again;
// Esc in the contents, or Alt+X, leaves.

#include <string>

#include "shared/config/config_block.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"
#include "tools/manual/manual_text.h"

namespace tools::manual {

inline constexpr int VIEWER_ROWS = 25;
inline constexpr int PAGE_ROWS = 23;  // rows 2..24
inline constexpr int SEARCH_MAX = 39;

class ManualViewer {
public:
    ManualViewer(const ManualText& manual, const shared::config::ConfigBlock& config,
                 shared::screen::Screen& screen, shared::screen::Keyboard& keyboard)
        : manual_(manual), config_(config), screen_(screen), keyboard_(keyboard) {}

    // Draws the first screen: heading, bar, contents.
    void start();
    // One key; false when the viewer is to end.
    bool key(shared::screen::KeyCode k);

    bool in_text() const { return text_mode_; }
    int selected() const { return selected_; }
    int first_shown() const { return first_shown_; }
    long position() const { return position_; }

private:
    void heading(const std::string& text);
    // A string at (col, row) in attr, cut or blank-padded to width.
    void put_string(int col, int row, std::uint8_t attr, std::string_view s, int width);
    void draw_contents();
    void draw_text();
    void select(int entry);
    void move_text(long line);
    void ask_search();
    void search();

    const ManualText& manual_;
    const shared::config::ConfigBlock& config_;
    shared::screen::Screen& screen_;
    shared::screen::Keyboard& keyboard_;

    bool text_mode_ = false;
    int selected_ = 0;
    int first_shown_ = 0;
    long position_ = 0;
    std::string search_;
};

}  // namespace tools::manual
