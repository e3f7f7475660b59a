#pragma once
// The three Manip menus, opened with m in the Block menu.
//
// Enter or "." shows the next menu (after 3/3 comes 1/3 again), Esc leaves;
// every command key works whichever menu is shown. A command first needs a
// selected block on a track that holds cells ("No selected block"), then
// asks its values on the message line (Esc at any prompt cancels it), shows
// "Working..." while it works and its message when done.

#include "seq/edit/random.h"
#include "seq/ui/ui_context.h"

namespace seq::ui {

// `random`: the program's one generator; `note_key`: the Note view's cursor
// key, the default lower key of split by key.
void manip_menu(UiContext& c, edit::Random& random, int note_key);

}  // namespace seq::ui
