// The Global view's editing keys: where each one goes, and what the
// commands share (the cursor, the menu line, the prompts, the messages).
#include "seq/ui/dispatch_edit.h"

#include <algorithm>

#include "seq/edit/continuity.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int INFO_CONTINUITY_OK = 9;        // "beat continuity ok for current beat"
constexpr int ERROR_UNABLE_TO_CONTINUE = 26;  // "Unable to beat-continue"

}  // namespace

bool global_view_edit_key(UiContext& c, KeyCode key) {
    if (block_alt_key(c, key) || beat_key(c, key) || position_key(c, key)) return true;
    switch (key) {
    case 'b': block_menu(c); return true;
    case 't': track_menu(c); return true;
    case 'j': joker_menu(c); return true;
    case 'l': loop_menu(c); return true;
    case 'u': punch_menu(c); return true;
    case 'f': filter_menu(c); return true;
    default: return false;
    }
}

edit::EditCursor edit_cursor(UiContext& c) {
    compute_grid(c.ui, c.song.state);
    return edit::cursor_of(c.song.state, c.ui.grid_step);
}

void show_result(UiContext& c, const edit::EditResult& r) {
    if (r.error != edit::Error::none)
        c.messages.show_error(int(r.error));
    else if (r.info != edit::Info::none)
        c.messages.show_info(int(r.info));
}

void edited(UiContext& c) {
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
    c.ui.recompute_length = true;
}

KeyCode menu_choice(UiContext& c, KeyCode command, std::string_view menu, bool keep_case) {
    c.menus.select_hot(command, COMMAND_MENU_LINE);
    c.menus.show_menu(menu, MESSAGE_LINE);
    KeyCode k = c.keyboard.wait_key();
    if (k == NO_MORE_KEYS) k = key::ESC;
    if (!keep_case && k >= 'A' && k <= 'Z') k += 'a' - 'A';
    c.menus.unselect_hot(COMMAND_MENU_LINE);
    c.menus.forget_hot(MESSAGE_LINE);
    c.messages.clear_message();
    return k;
}

bool ask_count(UiContext& c, std::string_view prompt, int& value, int max) {
    c.screen.clear_line(MESSAGE_ROW);
    const int r = c.prompts.edit_number(prompt, value, 0, max, NO_KEY, NUMBER_CLEAR_FIRST | NUMBER_CLEAR_AFTER);
    return r == NUMBER_STORED || r == NUMBER_EMPTY;
}

void continuity_key(UiContext& c) {
    song::SongState& st = c.song.state;
    const int track = c.current_track();
    const int beat = std::max<std::int32_t>(st.transport().beat, 0);
    const int joined = edit::beat_continuity(c.song, track, beat);
    // As over a selection: a track without data cannot be rejoined; a beat
    // beyond its end has nothing to rejoin, which is fine.
    if (joined == edit::CONTINUITY_NO_DATA) {
        c.messages.show_error(ERROR_UNABLE_TO_CONTINUE);
        return;
    }
    if (joined > 0) {
        c.song.recompute_summaries(std::max(beat - 1, 0), beat, track, song::SUMMARY_ALL);
        c.ui.track_dirty = true;
    }
    c.messages.show_info(INFO_CONTINUITY_OK);
}

void clear_copy_buffer(UiContext& c) { show_result(c, edit::clear_buffer(c.song)); }

}  // namespace seq::ui
