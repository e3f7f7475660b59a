#pragma once
// The editing core shared by the text and number fields: a line of at most
// max_len characters with a cursor in 0..max_len, and the field's window.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/screen/key_codes.h"

namespace seq::ui {

class LineEditor {
public:
    LineEditor(std::string text, int max_len) : text_(std::move(text)), max_(max_len) {}

    const std::string& text() const { return text_; }
    int cursor() const { return cursor_; }

    // Inserts at the cursor while it is below max_len; a full line loses its last character.
    void insert(char ch);
    // The editing keys; word moves and Right's appended blank belong to the
    // text field only. Returns false for a key that is no editing key.
    bool edit(shared::screen::KeyCode key, bool text_field);

private:
    std::string text_;
    int max_;
    int cursor_ = 0;
};

// The scroll mark of a field: '=' when nothing is hidden, else an arrow to
// the hidden side (CP437 1Bh left, 1Ah right, 1Dh both).
std::uint8_t scroll_mark(int start, int width, int length);

// The window start that keeps the cursor visible: past the right edge the
// window follows the cursor; past the left edge it jumps back five cells.
int follow_cursor(int start, int cursor, int width);

// F5..F8 step a number by -1, +1, -10, +10; 0 for other keys.
int number_step(shared::screen::KeyCode key);

// An optional minus and at least one digit, nothing else. Read in 64 bits,
// so six characters never overflow before clamping.
bool read_number(std::string_view text, long& value);

}  // namespace seq::ui
