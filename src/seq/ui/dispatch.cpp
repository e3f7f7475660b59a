/*
 * Takes one key per call through the global keys, then the current view's handler, and settles
 * what the key left behind: a solo on an emptied track, the song length, the cursor's range.
 * Handlers reach the display through UiState: they change current_view or raise redraw, and while
 * a redraw is pending the view handlers are passed over. pass_mode_, stored at the start of each
 * call, decides through idle() what must wait for the end of a pass.
 */
#include "seq/ui/dispatch.h"

#include <algorithm>
#include <string>

#include "seq/ui/dispatch_edit.h"
#include "seq/ui/keys_note_event.h"
#include "seq/ui/navigation.h"
#include "seq/ui/sysex_view.h"
#include "seq/ui/text_views.h"
#include "seq/ui/var_settings.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

void Dispatcher::recompute_song_length() {
    c_.song.song_length();
    c_.ui.recompute_length = false;
}

void Dispatcher::dispatch_key(KeyCode key, int pass_mode) {
    pass_mode_ = pass_mode;
    UiState& ui = c_.ui;
    const int first_track = c_.current_track();
    // Read before any handler runs, since the key may change the track's length or move the
    // cursor.
    const bool was_longest = c_.track().beats == c_.song.state.song_length;

    ui.note_echo = false;
    global_key(key);

    note_view_switch();
    if (c_.current_track() != ui.drawn.track) ui.forget_note_cell = true;
    if (ui.redraw == REDRAW_NONE && key >= 0) {
        view_key(key);
        if (ui.current_view == VIEW_GLOBAL || ui.current_view == VIEW_VAR) track_flag_key(key);
        // Mended: a view's own key may switch views too (the Full view's
        // arrows); the whole redraw is asked now, or the next key, already
        // waiting in a macro or a script, would be spent on asking it.
        if (ui.current_view != ui.drawn.view) note_view_switch();
    }
    if (ui.current_view == VIEW_NOTE && ui.redraw == REDRAW_NONE) note_view_input(c_);

    if (ui.current_view == VIEW_VAR && ui.drawn.view == VIEW_VAR) take_learned_settings(c_);

    if (ui.solo_track >= 0 && !c_.song.slots[static_cast<std::size_t>(ui.solo_track)].holds_data())
        ui.solo_track = -1;

    // During a pass recompute_length stays set, to be served on the first idle round.
    if (idle()) {
        // The track the key started on: a cursor key may have moved on meanwhile.
        const std::int32_t beats = c_.song.slots[static_cast<std::size_t>(first_track)].beats;
        const std::int32_t length = c_.song.state.song_length;
        // A shortened track matters only if it set the song length, a lengthened one only if it
        // passes it. In a song of 64 beats, the longest track cut to 48 asks for a recompute, and
        // so does a track grown to 80; a 32-beat track cut to 16 does not.
        if ((was_longest && beats < length) || beats > length) ui.recompute_length = true;
        if (ui.recompute_length) recompute_song_length();
    }
    c_.song.state.current_track = std::clamp(c_.song.state.current_track, 0, song::TRACK_COUNT - 1);
}

void Dispatcher::note_view_switch() {
    UiState& ui = c_.ui;
    if (ui.current_view != ui.drawn.view) {
        ui.redraw = REDRAW_ALL;
        ui.recompute_origin = true;
    }
    // Tests redraw rather than the view, so a whole redraw asked by a key such as Ctrl+V drops the
    // marks too.
    if (ui.redraw == REDRAW_ALL) {
        c_.menus.forget_hot(COMMAND_MENU_LINE);
        c_.menus.forget_hot(MESSAGE_LINE);
    }
}

void Dispatcher::view_key(KeyCode key) {
    switch (c_.ui.current_view) {
    case VIEW_GLOBAL: global_view_key(key); break;
    case VIEW_VAR:
        if (!track_cursor_key(c_, key)) var_view_key(c_, key);
        break;
    case VIEW_FULL:
        if (!track_cursor_key(c_, key)) full_view_key(key);
        break;
    case VIEW_NOTE:
        if (joker_key(c_, key, true)) break;
        if (key == key::CTRL_ENTER) {
            goto_joker(c_);
            break;
        }
        if (!track_page_key(c_, key)) note_view_key(c_, key);
        break;
    case VIEW_EVENT: event_view_key(c_, key); break;
    case VIEW_INFO:
        if (idle()) notes_key(c_, key);
        break;
    case VIEW_SYSEX: sysex_view_key(c_, key); break;
    case VIEW_LOOK: track_page_key(c_, key); break;
    case VIEW_HELP:
        if (idle()) help_scroll_key(c_, key);
        break;
    default: break;
    }
}

void Dispatcher::global_view_key(KeyCode key) {
    UiState& ui = c_.ui;
    if (joker_key(c_, key, false)) return;
    if (track_cursor_key(c_, key)) return;
    switch (key) {
    case 'z':
        ui.grid_flags ^= GRID_ZOOMED;
        apply_grid(c_);
        ui.redraw = REDRAW_ALL;
        return;
    case '*': {
        // Centre the cursor: the origin moves to a multiple of 4 cells about 24 cells before it.
        compute_grid(ui, c_.song.state);
        const std::int32_t gs = ui.grid_step;
        const std::int32_t beat = round_down(c_.song.state.transport().beat, ui.grid_step);
        // With a grid step of 4 and the cursor at beat 200: 200 - 96 = 104, 104 / 16 = 6, so the
        // origin is 96 and the cursor stands 26 cells after it. Near the start the result is
        // negative and becomes 0.
        ui.drawn.origin = std::max<std::int32_t>(((beat - 24 * gs) / (4 * gs)) * 4 * gs, 0);
        ui.redraw = std::max(ui.redraw, REDRAW_PARTS);
        return;
    }
    case key::CTRL_ENTER: goto_joker(c_); return;
    case 'g':
        if (idle()) goto_menu(c_);
        return;
    // Kept from global_view_edit_key; dispatch_key offers them to track_flag_key right after this
    // returns.
    case 'm':
    case 's':
    case 'a':
    case ctrl::U: return;  // track_flag_key
    default: global_view_edit_key(c_, key); return;
    }
}

void Dispatcher::full_view_key(KeyCode key) {
    switch (key) {
    case key::ENTER:
    case 'n': edit_track_setting(c_, VAR_COLUMN_NAME, 'n', -1); return;
    case key::HOME:
    case key::LEFT:
    case key::RIGHT:
    case key::END: c_.ui.current_view = VIEW_VAR; return;
    default: return;
    }
}

}  // namespace seq::ui
