/*
 * Runs the one-line prompts: a single key, a text field, a number field and a beat and tick pair.
 * Each field writes its prompt, takes the screen position after it as its origin, then loops over
 * drawing, waiting for a key and passing that key to a LineEditor. The caller's variable gets its
 * final value when the loop ends, and Escape brings back the starting value. The end of the key
 * input counts as Escape, so no loop waits for keys that cannot come.
 */
#include "seq/ui/prompt.h"

#include <algorithm>
#include <cctype>

#include "seq/song/cell.h"
#include "seq/ui/message.h"
#include "seq/ui/prompt_field.h"

namespace seq::ui {

using namespace shared::screen;

// Held for the length of a prompt: it counts the prompt in depth_ and shows the cursor. The
// destructor undoes both on each return path, so early returns need no cleanup of their own.
class Prompts::Open {
public:
    explicit Open(Prompts& p) : p_(p) {
        ++p_.depth_;
        p_.screen_.set_cursor_shape(0, 7);
    }
    ~Open() {
        p_.screen_.hide_cursor();
        --p_.depth_;
    }

private:
    Prompts& p_;
};

// The next key for a field: polls, handing control over between tries.
KeyCode Prompts::next_key() {
    for (;;) {
        KeyCode k = keyboard_.poll_key();
        if (k == NO_MORE_KEYS) return key::ESC;
        if (k != NO_KEY) return k;
        // Tested only after the poll gave nothing, so keys still waiting are delivered before the
        // end of input turns into Escape.
        if (keyboard_.input_ended()) return key::ESC;
        keyboard_.yield_once();
        // Control was just handed over and a key may have arrived meanwhile; pausing only without
        // one avoids a needless delay.
        if (!keyboard_.key_available()) keyboard_.pause_for_key();
    }
}

// Cursor on the cell, the cell in A_ASK while the key is awaited, then A_GEN.
KeyCode Prompts::field_key(int col, int row) {
    screen_.set_cursor(col, row);
    screen_.set_attr_at(config_.A_ASK(), col, row);
    KeyCode k = next_key();
    screen_.set_attr_at(config_.A_GEN(), col, row);
    return k;
}

KeyCode Prompts::ask_key(std::string_view prompt) {
    Open open(*this);
    screen_.write_text(prompt);
    const int col = screen_.get_col(), row = screen_.get_row();
    screen_.set_cursor(col, row);
    screen_.set_attr_at(config_.A_ASK(), col, row);
    KeyCode k = keyboard_.wait_key();
    if (k == NO_MORE_KEYS) k = key::ESC;
    screen_.set_attr_at(config_.A_GEN(), col, row);
    // Letters come back in upper case, so callers compare with 'A' to 'Z' only.
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    return k;
}

bool Prompts::edit_text(std::string_view prompt, std::string& text, int max_len) {
    Open open(*this);
    screen_.write_text(prompt);
    const int c = screen_.get_col(), row = screen_.get_row();
    // Mended: a prompt reaching column 78 still leaves a field of one cell.
    const int width = std::max(1, TEXT_LAST_COLUMN - c);
    max_len = std::clamp(max_len, 0, TEXT_MAX_LENGTH);
    // Edits a copy cut to max_len; the caller's text changes only when the field is closed with
    // Enter or Ctrl+Enter.
    LineEditor ed(text.substr(0, static_cast<std::size_t>(max_len)), max_len);
    int start = 0;

    auto draw = [&](std::string_view shown, int from) {
        // The cell at c holds the scroll mark, so the text itself begins at c + 1.
        screen_.put_char_at(scroll_mark(from, width, static_cast<int>(shown.size())), c, row);
        for (int i = 0; i < width; ++i) {
            std::size_t at = static_cast<std::size_t>(from + i);
            screen_.put_char_at(at < shown.size() ? static_cast<std::uint8_t>(shown[at]) : ' ', c + 1 + i, row);
        }
    };
    KeyCode k;
    for (;;) {
        // Must run before the drawing and the cursor placement, which both count from the first
        // character shown.
        start = follow_cursor(start, ed.cursor(), width);
        draw(ed.text(), start);
        k = field_key(c + 1 + ed.cursor() - start, row);
        if (k == key::ESC || k == key::ENTER || k == key::CTRL_ENTER) break;
        if (k >= 32 && k <= 126)
            ed.insert(static_cast<char>(k));
        else
            ed.edit(k, true);
    }
    if (k != key::ESC) text = ed.text();
    // After Escape this draws the unchanged text again, from its beginning, and the equals sign
    // then replaces the scroll mark.
    draw(text, 0);
    screen_.put_char_at('=', c, row);
    return k != key::ESC;
}

int Prompts::edit_number(std::string_view prompt, int& value, int min, int max, KeyCode first_key, int flags) {
    Open open(*this);
    // A value out of range becomes min before it is remembered, so cancelling gives back min and
    // not the bad value.
    if (value < min || value > max) value = min;
    const int start_value = value;
    if (flags & NUMBER_CLEAR_FIRST) screen_.clear_line(MESSAGE_ROW);
    screen_.write_text(prompt);
    const int c = screen_.get_col(), row = screen_.get_row();

    auto draw = [&](std::string_view shown) {
        screen_.set_pos(c, row);
        screen_.put_text_padded(shown, NUMBER_FIELD_WIDTH);
    };
    auto starts_number = [&](KeyCode k) { return (k >= '0' && k <= '9') || (k == '-' && min < 0); };

    std::string printed = std::to_string(value);
    draw(printed);
    screen_.set_attr_run(config_.A_ASK(), static_cast<int>(printed.size()), c, row);
    KeyCode k = first_key;
    // A first_key that starts a number is used as the first keystroke; any other is dropped and a
    // key is awaited.
    if (!starts_number(k)) {
        screen_.set_cursor(c + static_cast<int>(printed.size()), row);
        k = next_key();
    }
    screen_.set_attr_run(config_.A_GEN(), static_cast<int>(printed.size()), c, row);
    // A digit typed first replaces the number shown, so 6 over 48 gives 6; any other key edits 48
    // with the cursor at its end.
    LineEditor ed(starts_number(k) ? std::string() : printed, NUMBER_FIELD_WIDTH);
    if (!starts_number(k)) ed.edit(key::END, false);

    auto clear_row = [&] { screen_.clear_line(row); };
    for (;;) {
        if (k == key::ESC) {
            value = start_value;
            clear_row();
            return NUMBER_CANCELLED;
        }
        if (k == key::ENTER) break;
        int step = number_step(k);
        if (step != 0) {
            long base = 0;
            // Steps count from what has been typed so far, or from the last value if that is not a
            // number. The sum is clamped: 90 plus a step of 10 with max 96 gives 96.
            if (!read_number(ed.text(), base)) base = value;
            value = static_cast<int>(std::clamp<long>(base + step, min, max));
            ed = LineEditor(std::to_string(value), NUMBER_FIELD_WIDTH);
            ed.edit(key::END, false);
        } else if ((k >= '0' && k <= '9') || (k == '-' && min < 0 && ed.cursor() == 0 && !ed.text().starts_with('-'))) {
            ed.insert(static_cast<char>(k));
        } else {
            ed.edit(k, false);
        }
        draw(ed.text());
        k = field_key(c + ed.cursor(), row);
    }
    int result = NUMBER_STORED;
    long typed = 0;
    // Enter on an emptied field keeps the starting value but reports it separately; ask_position
    // accepts this as keeping the old number.
    if (ed.text().empty()) {
        value = start_value;
        clear_row();
        return NUMBER_EMPTY;
    }
    if (read_number(ed.text(), typed)) {
        // Typed digits are not limited until Enter: 500 with max 191 is stored as 191.
        value = static_cast<int>(std::clamp<long>(typed, min, max));
    } else {
        value = start_value;
        result = NUMBER_CANCELLED;
    }
    if (flags & NUMBER_CLEAR_AFTER) {
        clear_row();
    } else {
        draw(std::to_string(value));
        // Leaves the position behind the field, so a following prompt continues on the same row,
        // as "tick=" does after " beat=".
        screen_.set_pos(c + NUMBER_FIELD_WIDTH, row);
    }
    return result;
}

int Prompts::edit_number_suffixed(std::string& buffer, std::string_view suffix, int& value, int min, int max,
                                  KeyCode first_key, int flags) {
    const std::size_t old = buffer.size();
    buffer += suffix;
    int result = edit_number(buffer, value, min, max, first_key, flags);
    // Takes the suffix off again, so the caller can go on using the buffer with its own text.
    buffer.resize(old);
    return result;
}

bool Prompts::ask_position(std::string_view label, int& beat, int& tick, KeyCode first_key) {
    screen_.clear_line(MESSAGE_ROW);
    screen_.write_text(label);
    int r = edit_number(" beat=", beat, 0, song::LAST_BEAT, first_key, 0);
    // An emptied field is no refusal, only Escape or an unreadable number is. first_key serves the
    // beat alone. If the tick is then cancelled, beat may already hold the new number, so the pair
    // is valid only when the result is true.
    if (r != NUMBER_STORED && r != NUMBER_EMPTY) return false;
    r = edit_number("tick=", tick, 0, song::LAST_TICK, NO_KEY, 0);
    return r == NUMBER_STORED || r == NUMBER_EMPTY;
}

}  // namespace seq::ui
