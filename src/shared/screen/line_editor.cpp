/*
 * Edits one line of text in place and works out which part of it a narrow window shows. The cursor
 * never passes the end of the text, because moving right there either stops or first appends a
 * blank; insert and erase rely on this, since std::string throws for a position beyond its end.
 */
#include "shared/screen/line_editor.h"

#include <algorithm>
#include <cctype>

namespace shared::screen {

namespace {
// The cast matters: isalnum is undefined for the negative values a signed char can hold.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
constexpr int JUMP_BACK = 5;
}  // namespace

void LineEditor::insert(char ch) {
    if (cursor_ >= max_) return;
    text_.insert(static_cast<std::size_t>(cursor_), 1, ch);
    // With max_ 5, X put at cursor 2 of "abcde" gives "abXcd" and cursor 3.
    if (static_cast<int>(text_.size()) > max_) text_.pop_back();
    ++cursor_;
}

bool LineEditor::edit(KeyCode key, bool text_field) {
    const int len = static_cast<int>(text_.size());
    switch (key) {
    case key::CTRL_Y:
    case key::CTRL_BACKSP:
        text_.clear();
        cursor_ = 0;
        return true;
    case key::HOME: cursor_ = 0; return true;
    case key::END: cursor_ = len; return true;
    case key::LEFT: cursor_ = std::max(0, cursor_ - 1); return true;
    case key::RIGHT:
        if (text_field) {
            if (cursor_ >= max_) return true;
            if (cursor_ >= len) text_ += ' ';
            ++cursor_;
        } else if (cursor_ < len) {
            ++cursor_;
        }
        return true;
    case key::DEL:
        if (cursor_ < len) text_.erase(static_cast<std::size_t>(cursor_), 1);
        return true;
    case key::BACKSP:
        if (cursor_ > 0) text_.erase(static_cast<std::size_t>(--cursor_), 1);
        return true;
    case key::CTRL_DEL:
        if (cursor_ < len) text_.resize(static_cast<std::size_t>(cursor_));
        return true;
    default: break;
    }
    if (!text_field) return false;
    if (key == key::CTRL_LEFT) {
        // Skips the gap, then the word before it: in "ab, cd" the cursor goes from 4 to 0.
        int i = std::min(cursor_, len);
        while (i > 0 && !word_char(text_[static_cast<std::size_t>(i - 1)])) --i;
        while (i > 0 && word_char(text_[static_cast<std::size_t>(i - 1)])) --i;
        cursor_ = i;
        return true;
    }
    if (key == key::CTRL_RIGHT) {
        // The mirror image stops at the start of the next word: from 0 to 4 in "ab, cd".
        int i = cursor_;
        while (i < len && word_char(text_[static_cast<std::size_t>(i)])) ++i;
        while (i < len && !word_char(text_[static_cast<std::size_t>(i)])) ++i;
        cursor_ = std::max(i, cursor_);
        return true;
    }
    return false;
}

int follow_cursor(int start, int cursor, int width) {
    // Width 10, start 0, cursor 10 gives start 1, the cursor in the last cell. Start 20, cursor 19
    // gives 14.
    if (cursor - start >= width) return cursor - width + 1;
    if (cursor < start) return std::max(0, cursor - JUMP_BACK);
    return start;
}

}  // namespace shared::screen
