#pragma once
// The editing core of the suite's one-line fields: a line of at most max_len
// characters with a cursor in 0..max_len, and the window that shows it.

#include <string>

#include "shared/screen/key_codes.h"

namespace shared::screen {

class LineEditor {
public:
    LineEditor(std::string text, int max_len) : text_(std::move(text)), max_(max_len) {}

    const std::string& text() const { return text_; }
    int cursor() const { return cursor_; }

    // Inserts at the cursor while it is below max_len; a full line loses its last character.
    void insert(char ch);
    // The editing keys; word moves and Right's appended blank belong to the
    // text field only. Returns false for a key that is no editing key.
    bool edit(KeyCode key, bool text_field);

private:
    std::string text_;
    int max_;
    int cursor_ = 0;
};

// The window start that keeps the cursor visible: past the right edge the
// window follows the cursor; past the left edge it jumps back five cells.
int follow_cursor(int start, int cursor, int width);

}  // namespace shared::screen
