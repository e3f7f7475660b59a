/*
 * Writes the message line and steps the busy glyph. Numbered messages pass through show_numbered,
 * which looks up the text and leaves the drawing to show_message. The foreground and the timer
 * thread share the atomic busy state: 1 to 4 turn the glyph, 0 asks for its erasure and -1 is
 * rest. After settle_busy the timer erases the glyph and then goes to rest by itself.
 */
#include "seq/ui/message.h"

namespace seq::ui {

using shared::screen::KeyCode;
using shared::screen::NO_KEY;

namespace {
constexpr int BUSY_GLYPH_LAST = 4;
}  // namespace

KeyCode MessageLine::show_message(std::string_view text, int mode, std::uint8_t attr) {
    screen_.clear_line(MESSAGE_ROW);
    screen_.set_current_attr(attr);
    screen_.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
    // Columns 1 to 78 give 78 characters; the rest is cut off so that the frame at column 79
    // survives.
    screen_.write_text(text.substr(0, TEXT_LAST_COLUMN - TEXT_FIRST_COLUMN + 1));
    screen_.set_current_attr(config_.A_GEN());
    message_pending_ = false;
    if (mode == MESSAGE_UNTIL_KEY) message_pending_ = true;
    if (mode != MESSAGE_WAIT_KEY) return NO_KEY;
    KeyCode key = keyboard_.wait_key();
    screen_.clear_line(MESSAGE_ROW);
    return key;
}

void MessageLine::clear_message() {
    screen_.clear_line(MESSAGE_ROW);
    message_pending_ = false;
}

void MessageLine::show_numbered(MessageTable table, int n, std::uint8_t attr) {
    std::string_view text = message_text(table, n);
    // A number outside the table leaves the message now on the line, and its pending flag, as they
    // are.
    if (text.empty()) return;
    show_message(text, MESSAGE_UNTIL_KEY, attr);
}

void MessageLine::show_error(int n) { show_numbered(MessageTable::error, n, config_.A_MSERR()); }
void MessageLine::show_info(int n) { show_numbered(MessageTable::info, n, config_.A_MSINFO()); }

void MessageLine::show_work(int n) {
    show_numbered(MessageTable::work, n, config_.A_MSWORK());
    set_busy_state(1);
}

void MessageLine::settle_busy() {
    std::int8_t s = busy_.load(std::memory_order_acquire);
    // A failed exchange reloads s, so the loop tries again with the timer's newest value. It stops
    // at BUSY_IDLE, since a state at rest has nothing to erase.
    while (s != BUSY_IDLE && !busy_.compare_exchange_weak(s, BUSY_ERASE)) {
    }
}

void MessageLine::busy_step() {
    if (++busy_calls_ % 2 != 0) return;
    std::int8_t s = busy_.load(std::memory_order_acquire);
    if (s == BUSY_IDLE) return;
    if (s == BUSY_ERASE) {
        screen_.put_glyph_at(0, config_.A_GEN(), BUSY_COLUMN, MESSAGE_ROW);
        // If the foreground has stored a new state since the load, the exchange fails and that
        // state stays for the next step.
        busy_.compare_exchange_strong(s, BUSY_IDLE);
        return;
    }
    screen_.put_glyph_at(s, config_.A_MSINFO(), BUSY_COLUMN, MESSAGE_ROW);
    // The glyphs run 1, 2, 3, 4 and then 1 again; 0 is skipped because it would mean erase.
    std::int8_t next = static_cast<std::int8_t>(s == BUSY_GLYPH_LAST ? 1 : s + 1);
    busy_.compare_exchange_strong(s, next);
}

}  // namespace seq::ui
