/*
 * Shows the manual on a text screen in two modes, a contents list and the text itself, and moves
 * between them by key. key() handles one key at a time and returns false when the viewer should
 * end; start() draws the first screen before that. select() and move_text() clamp the new
 * position, store it and redraw, so key() can pass them targets beyond either end. The text
 * position outlives a return to the contents, and searches from either mode continue from it.
 */
#include "tools/manual/manual_viewer.h"

#include <algorithm>
#include <cstdio>

#include "shared/screen/line_editor.h"

namespace tools::manual {

using namespace shared::screen;

namespace {

constexpr int WIDTH = 80;
constexpr int FIRST_PAGE_ROW = 2;
constexpr int CONTENTS_PAGE = 5;
constexpr int TEXT_PAGE = 22;
// Column 30 plus 50 cells reaches the right edge, and the search field at 37 begins just after the
// seven characters of "Search:".
constexpr int MESSAGE_COLUMN = 30;
constexpr int MESSAGE_WIDTH = 50;
constexpr int FIELD_COLUMN = 37;
constexpr std::uint8_t UPPER_HALF_BLOCK = 0xDF;
// These codes lie above 255, outside the range ask_search() inserts as characters.
constexpr KeyCode ALT_F = 289, ALT_A = 286, ALT_X = 301;
constexpr char TITLE[] = "KOLM USER'S MANUAL VIEWER";

}  // namespace

void ManualViewer::put_string(int col, int row, std::uint8_t attr, std::string_view s, int width) {
    // Short strings are padded with blanks to the full width, which erases what stood there
    // before; longer ones are cut. Control bytes are shown as blanks.
    for (int i = 0; i < width; ++i) {
        auto ch = static_cast<std::uint8_t>(static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)] : ' ');
        if (ch < 32) ch = ' ';
        screen_.put_cell_at(ch, attr, col + i, row);
    }
}

void ManualViewer::heading(const std::string& text) { put_string(0, 0, config_.A_PARAMHI(), text, WIDTH); }

void ManualViewer::start() {
    screen_.hide_cursor();
    for (int row = 0; row < VIEWER_ROWS; ++row) put_string(0, row, config_.A_GEN(), "", WIDTH);
    heading(TITLE);
    for (int col = 0; col < WIDTH; ++col) screen_.put_cell_at(UPPER_HALF_BLOCK, config_.A_GEN(), col, 1);
    draw_contents();
}

void ManualViewer::draw_contents() {
    const auto& entries = manual_.contents();
    for (int r = 0; r < PAGE_ROWS; ++r) {
        const int e = first_shown_ + r;
        // Rows past the last entry are still drawn, with number 0000 and a blank title, so nothing
        // old stays on the screen.
        const bool real = e < static_cast<int>(entries.size());
        char number[16];
        std::snprintf(number, sizeof number, "%04ld", real ? entries[static_cast<std::size_t>(e)].line : 0L);
        const int row = FIRST_PAGE_ROW + r;
        put_string(0, row, config_.A_PARAMHI(), number, 4);
        put_string(4, row, config_.A_GEN(), "", 1);
        put_string(5, row, e == selected_ ? config_.A_PARAMHI() : config_.A_GEN(),
                   real ? entries[static_cast<std::size_t>(e)].title : "", WIDTH - 5);
    }
}

void ManualViewer::draw_text() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Line:%04ld", position_);
    // The heading fills all of row 0, so it also wipes a search prompt or message left there.
    heading(buf);
    for (int r = 0; r < PAGE_ROWS; ++r) {
        const long n = position_ + r;
        put_string(0, FIRST_PAGE_ROW + r, config_.A_GEN(), n < manual_.line_count() ? manual_.line(n) : "", WIDTH);
    }
}

void ManualViewer::select(int entry) {
    const int count = static_cast<int>(manual_.contents().size());
    selected_ = std::clamp(entry, 0, std::max(count - 1, 0));
    // Mended: the window follows the selection all the way, so a page key
    // never leaves the selected entry off the screen.
    if (selected_ < first_shown_) first_shown_ = selected_;
    // Scrolls just far enough to make the selection the bottom row: from a window at 0, selecting
    // entry PAGE_ROWS moves the window to 1.
    if (selected_ >= first_shown_ + PAGE_ROWS) first_shown_ = selected_ - PAGE_ROWS + 1;
    draw_contents();
}

void ManualViewer::move_text(long line) {
    position_ = std::clamp(line, 0L, std::max(manual_.line_count() - 1, 0L));
    text_mode_ = true;
    draw_text();
}

void ManualViewer::ask_search() {
    put_string(MESSAGE_COLUMN, 0, config_.A_PARAMHI(), "Search:", MESSAGE_WIDTH);
    LineEditor ed(search_, SEARCH_MAX);
    ed.edit(key::END, false);
    // One cell more than the longest text, so the cursor has room behind the last character.
    const int width = SEARCH_MAX + 1;
    for (;;) {
        put_string(FIELD_COLUMN, 0, config_.A_PARAMHI(), ed.text(), width);
        screen_.set_cursor_shape(6, 7);
        screen_.set_cursor(FIELD_COLUMN + ed.cursor(), 0);
        const KeyCode k = keyboard_.wait_key(true);
        // Esc ends the entry just as Enter does: the text typed so far is kept, and key() searches
        // for it.
        if (k == key::ENTER || k == key::ESC || k == NO_MORE_KEYS) break;
        if (k >= 32 && k <= 255)
            ed.insert(static_cast<char>(k));
        else
            ed.edit(k, true);
    }
    screen_.hide_cursor();
    // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so the
    // erase below empties the string. An empty search finds nothing.
    search_ = ed.text();
    // The field leaves trailing blanks of Right moves: they are no part of the search.
    search_.erase(search_.find_last_not_of(' ') + 1);
}

void ManualViewer::search() {
    // The search begins on the line after position_. A hit becomes the new position_, so repeating
    // the search goes on to the next matching line.
    const long found = manual_.find(search_, position_);
    if (found < 0) {
        // The heading is redrawn first to remove the prompt and the typed text; the message must
        // come after it, or it would be overwritten.
        if (text_mode_)
            draw_text();
        else
            heading(TITLE);
        put_string(MESSAGE_COLUMN, 0, config_.A_PARAMHI(), "String not found...", MESSAGE_WIDTH);
        return;
    }
    // A hit switches to text mode even when the search was started from the contents.
    move_text(found);
}

bool ManualViewer::key(KeyCode k) {
    const int entries = static_cast<int>(manual_.contents().size());
    // These end the viewer from either mode, whereas Esc does so only from the contents and
    // otherwise leads back there.
    if (k == ALT_X || k == NO_MORE_KEYS) return false;
    if (k == ALT_F) {
        ask_search();
        search();
        return true;
    }
    if (k == ALT_A) {
        search();
        return true;
    }
    if (!text_mode_) {
        switch (k) {
        case key::ESC: return false;
        case key::HOME: select(0); break;
        case key::END: select(entries - 1); break;
        case key::UP: select(selected_ - 1); break;
        case key::DOWN: select(selected_ + 1); break;
        case key::PGUP: select(selected_ - CONTENTS_PAGE); break;
        case key::PGDOWN: select(selected_ + CONTENTS_PAGE); break;
        case key::ENTER:
            if (entries > 0) move_text(manual_.contents()[static_cast<std::size_t>(selected_)].line);
            break;
        default: break;
        }
        return true;
    }
    switch (k) {
    case key::ESC:
        // selected_ and first_shown_ were not touched in text mode, so the list reappears as it
        // was left.
        text_mode_ = false;
        heading(TITLE);
        draw_contents();
        break;
    case key::HOME: move_text(0); break;
    case key::END: move_text(manual_.line_count() - 1); break;
    case key::UP: move_text(position_ - 1); break;
    case key::DOWN: move_text(position_ + 1); break;
    case key::PGUP: move_text(position_ - TEXT_PAGE); break;
    case key::PGDOWN: move_text(position_ + TEXT_PAGE); break;
    default: break;
    }
    return true;
}

}  // namespace tools::manual
