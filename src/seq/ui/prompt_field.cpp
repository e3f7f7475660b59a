/*
 * Answers small questions for the prompt fields from its arguments alone; read_number leaves its
 * output untouched when it fails.
 */
#include "seq/ui/prompt_field.h"

#include <algorithm>

#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

std::uint8_t scroll_mark(int start, int width, int length) {
    // With start 0 and width 6, length 7 hides one character on the right, length 6 none.
    const bool left = start > 0, right = length > start + width;
    if (left && right) return glyph::LEFT_RIGHT_ARROW;
    if (left) return glyph::LEFT_ARROW;
    if (right) return glyph::RIGHT_ARROW;
    return '=';
}

int number_step(KeyCode key) {
    switch (key) {
    case key::F5: return -1;
    case key::F6: return 1;
    case key::F7: return -10;
    case key::F8: return 10;
    default: return 0;
    }
}

bool read_number(std::string_view text, long& value) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // A lone minus is empty by now; 18 digits fit a 64-bit long.
    if (text.empty() || text.size() > 18) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace seq::ui
