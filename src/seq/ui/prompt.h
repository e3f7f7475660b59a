#pragma once
// Prompts: a key, a text, a number, a song position.
//
// Prompts never fail: Esc restores the previous value and numbers are clamped
// to their range. Each prompt raises prompt_depth while open (the display
// context leaves the MIDI port alone meanwhile), shows the block cursor and
// hides it when it ends. Between key tests the prompts hand control to the
// display context (the keyboard's wait hook), so the screen keeps moving.
//
// When input has ended for good (a finished key script with no terminal), a
// prompt ends as if Esc had been pressed.

#include <string>
#include <string_view>

#include "shared/config/config_block.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"

namespace seq::ui {

// edit_number results.
inline constexpr int NUMBER_CANCELLED = 0;  // Esc, or a text that is no number
inline constexpr int NUMBER_STORED = 1;
inline constexpr int NUMBER_EMPTY = 2;  // Enter on an emptied field

// edit_number flags.
inline constexpr int NUMBER_CLEAR_FIRST = 0x01;  // clear row 48 before the prompt
inline constexpr int NUMBER_CLEAR_AFTER = 0x02;  // clear the prompt's row after Enter

inline constexpr int TEXT_MAX_LENGTH = 99;
// File names are paths of any length the system takes; the field scrolls.
inline constexpr int PATH_MAX_LENGTH = 4095;
inline constexpr int NUMBER_FIELD_WIDTH = 6;

class Prompts {
public:
    Prompts(shared::screen::Screen& screen, shared::screen::Keyboard& keyboard,
            const shared::config::ConfigBlock& config)
        : screen_(screen), keyboard_(keyboard), config_(config) {}

    // One key, a..z folded to A..Z.
    shared::screen::KeyCode ask_key(std::string_view prompt);
    // A one-line text field; true when closed with Enter or Ctrl+Enter. max_len
    // is at most TEXT_MAX_LENGTH, or PATH_MAX_LENGTH for a file name.
    bool edit_text(std::string_view prompt, std::string& text, int max_len);
    int edit_number(std::string_view prompt, int& value, int min, int max, shared::screen::KeyCode first_key,
                    int flags);
    int edit_number_suffixed(std::string& buffer, std::string_view suffix, int& value, int min, int max,
                             shared::screen::KeyCode first_key, int flags);
    bool ask_position(std::string_view label, int& beat, int& tick, shared::screen::KeyCode first_key);

    int prompt_depth() const { return depth_; }

private:
    class Open;  // raises prompt_depth and sets the block cursor for one prompt

    shared::screen::KeyCode next_key();
    shared::screen::KeyCode field_key(int col, int row);

    shared::screen::Screen& screen_;
    shared::screen::Keyboard& keyboard_;
    const shared::config::ConfigBlock& config_;
    int depth_ = 0;
};

}  // namespace seq::ui
