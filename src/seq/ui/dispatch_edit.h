#pragma once
// The editing commands of the Global view, from the keyboard: the Block,
// Track, Jokers, Loop and Punch menus, the beat commands, the event filter
// and the keys that move the song position.
//
// A command key of the Global view opens a one-line menu on the message
// line (its letter marked on the view's command menu meanwhile) and takes a
// second key; prompts follow on the same line. The editing itself is
// seq::edit's; here the cursor is built, the prompts are asked, the result's
// numbered message is shown and the views are told to redraw.
//
// Everything but the event filter and Alt+J waits for the end of a pass:
// during one the keys are taken and do nothing, so they never reach another
// command of the view.

#include <string_view>

#include "seq/edit/block.h"
#include "seq/edit/edit_result.h"
#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// The Global view's command keys after the cursor and display keys; true
// when the key is one of them.
bool global_view_edit_key(UiContext& c, shared::screen::KeyCode key);

// The direct joker keys (Ctrl+Ins, Ctrl+Del, Ctrl+F5..F8) and Alt+J, in the
// Global and the Note view; true when taken. From the Note view a joker
// delete works on the song position's beat alone.
bool joker_key(UiContext& c, shared::screen::KeyCode key, bool note_view);

// Ctrl+C: beat continuity of the current track at the current beat.
void continuity_key(UiContext& c);
// Ctrl+W's share of the copy buffer: empties the clipboard.
void clear_copy_buffer(UiContext& c);

// --- the menus and commands, one per key of the Global view's menu ---
void block_menu(UiContext& c);                                   // b
bool block_alt_key(UiContext& c, shared::screen::KeyCode key);   // Alt+F1..F6
void block_command(UiContext& c, shared::screen::KeyCode key);   // one entry of the Block menu
void track_menu(UiContext& c);                                   // t
bool beat_key(UiContext& c, shared::screen::KeyCode key);        // i, d, Ins, Del
void joker_menu(UiContext& c);                                   // j
void loop_menu(UiContext& c);                                    // l
void punch_menu(UiContext& c);                                   // u
void filter_menu(UiContext& c);                                  // f
bool position_key(UiContext& c, shared::screen::KeyCode key);    // Tab, Home, Left, ...

// --- shared by the commands ---
// The cursor of the edits: the current track and the song position rounded
// down to the display unit (grid_step, brought up to date first).
edit::EditCursor edit_cursor(UiContext& c);
// Shows the result's error, else its information; nothing when it has neither.
void show_result(UiContext& c, const edit::EditResult& r);
// After an edit: the views redraw and the song length is recomputed.
void edited(UiContext& c);
// Marks `command` on the view's command menu, shows `menu` on the message
// line and waits for the choice; clears the line and the mark again. Capitals
// are folded to small letters unless `keep_case`; end of input gives Esc.
shared::screen::KeyCode menu_choice(UiContext& c, shared::screen::KeyCode command, std::string_view menu,
                                    bool keep_case = false);
// A repeat or count prompt on the message line: true with `value` set when
// it was answered (a number or an emptied field keeps the default), false
// on Esc.
bool ask_count(UiContext& c, std::string_view prompt, int& value, int max);

}  // namespace seq::ui
