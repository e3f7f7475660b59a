#pragma once
// The menu lines (rows 46..48): menus with hot letters, and the mark on the
// chosen letter.
//
// A menu is a string in which "$" marks the hot letter after it. select_hot
// finds the chosen key on the line by its hot colour and gives it the
// selection colour; the line remembers that cell until it is unmarked or the
// line is redrawn (forget_hot).

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/config/config_block.h"
#include "shared/screen/key_codes.h"
#include "shared/screen/screen.h"

namespace seq::ui {

class MenuLines {
public:
    MenuLines(shared::screen::Screen& screen, const shared::config::ConfigBlock& config)
        : screen_(screen), config_(config) {}

    void show_menu(std::string_view text, int line);
    void select_hot(shared::screen::KeyCode key, int line);
    void unselect_hot(int line);
    void forget_hot(int line);

    // The column of the marked cell of a line, 0 when none.
    int marked_column(int line) const;

private:
    struct Mark {
        int column = 0;
        shared::screen::KeyCode key = shared::screen::NO_KEY;
        std::uint8_t attr = 0;
    };
    static constexpr int LINES = 3;
    bool valid(int line) const { return line >= 0 && line < LINES; }

    shared::screen::Screen& screen_;
    const shared::config::ConfigBlock& config_;
    std::array<Mark, LINES> marks_{};
};

}  // namespace seq::ui
