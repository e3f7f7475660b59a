#pragma once
// The pieces of the text and number fields beyond the line editor
// (shared/screen/line_editor.h): the scroll mark, the number steps.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/screen/key_codes.h"
#include "shared/screen/line_editor.h"

namespace seq::ui {

using shared::screen::LineEditor;
using shared::screen::follow_cursor;

// The scroll mark of a field: '=' when nothing is hidden, else an arrow to
// the hidden side (CP437 1Bh left, 1Ah right, 1Dh both).
std::uint8_t scroll_mark(int start, int width, int length);

// F5..F8 step a number by -1, +1, -10, +10; 0 for other keys.
int number_step(shared::screen::KeyCode key);

// An optional minus and at least one digit, nothing else. Read in 64 bits,
// so six characters never overflow before clamping.
bool read_number(std::string_view text, long& value);

}  // namespace seq::ui
