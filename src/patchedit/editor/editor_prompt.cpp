// The text prompts of the message line ("write file", "read file", "load
// editor", the thru channel): one shared text of at most 60 characters,
// shown through a window that scrolls with the cursor.
#include <algorithm>
#include <cctype>

#include "patchedit/editor/editor.h"

namespace patchedit::editor {

namespace key = shared::screen::key;

namespace {
constexpr std::size_t TEXT_MAX = 60;
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// Editing works on a copy of the shared text, so Esc or the end of the keys leaves that text
// unchanged. An accepted text may be empty as well, so callers must look at accepted, not at the
// result.
std::string Editor::text_prompt(const char* prompt, bool& accepted) {
    accepted = false;
    std::string t = shared_text_;
    std::size_t cur = t.size(), first = 0;
    const int start = 1 + static_cast<int>(std::string(prompt).size());
    // The marker sits right after the prompt and the text follows it up to column 77. A prompt of
    // 10 characters gives start 11 and a window of 66.
    const int window = std::max(1, 78 - (start + 1));
    for (;;) {
        // Going off the left edge reopens the window 5 characters before the cursor, to show some
        // context. Going off the right edge puts the cursor in the last cell: with a window of 40,
        // cursor 40 gives first 1.
        if (cur < first) first = cur >= 5 ? cur - 5 : 0;
        if (cur >= first + static_cast<std::size_t>(window)) first = cur - window + 1;
        message_.clear();
        // The whole screen is drawn before the prompt line, which is then written over whatever
        // draw left there.
        draw();
        screen_.clear_line(48);
        put_text(1, 48, prompt, config_.A_ASK());
        const bool left = first > 0, right = t.size() > first + window;
        const std::uint8_t marker = left && right ? 0x1D : left ? 0x1B : right ? 0x1A : ':';
        screen_.put_cell_at(marker, config_.A_ASK(), start, 48);
        put_text(start + 1, 48, t.substr(first, window), config_.A_GEN(), window);
        screen_.set_cursor(start + 1 + static_cast<int>(cur - first), 48);
        const KeyCode k = hooks_.next_key ? hooks_.next_key() : shared::screen::NO_MORE_KEYS;
        if (k == key::ESC || k == shared::screen::NO_MORE_KEYS) return {};
        if (k == key::ENTER || k == key::CTRL_ENTER) break;
        if (k >= 32 && k <= 126) {
            if (cur < TEXT_MAX) {
                t.insert(cur++, 1, static_cast<char>(k));
                // Typing into the middle of a full text pushes its last character off the end.
                if (t.size() > TEXT_MAX) t.resize(TEXT_MAX);
            }
        } else if (k == key::LEFT && cur > 0) {
            --cur;
        } else if (k == key::RIGHT && cur < TEXT_MAX) {
            // Moving right at the end adds a space to stand on; trailing spaces are dropped again
            // on Enter.
            if (cur == t.size()) t += ' ';
            ++cur;
        } else if (k == key::HOME) {
            cur = 0;
        } else if (k == key::END) {
            cur = t.size();
        } else if (k == key::CTRL_LEFT) {
            while (cur > 0 && !word_char(t[cur - 1])) --cur;
            while (cur > 0 && word_char(t[cur - 1])) --cur;
        } else if (k == key::CTRL_RIGHT) {
            while (cur < t.size() && word_char(t[cur])) ++cur;
            while (cur < t.size() && !word_char(t[cur])) ++cur;
        } else if (k == key::DEL && cur < t.size()) {
            t.erase(cur, 1);
        } else if (k == key::BACKSP && cur > 0) {
            t.erase(--cur, 1);
        } else if (k == key::CTRL_DEL) {
            t.erase(cur);
        } else if (k == key::CTRL_Y || k == key::CTRL_BACKSP) {
            t.clear();
            cur = 0;
        }
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    shared_text_ = t;
    accepted = true;
    return t;
}

}  // namespace patchedit::editor
