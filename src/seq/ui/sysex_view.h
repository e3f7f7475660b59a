#pragma once
// The Sysex view (S) and the sysex librarian: the song's sysex list with a
// line cursor, sending one item or all of them, receiving a new dump into a
// file, and editing the list.
//
// Menu: "$send $receive send$all - $insfile $delfile re$name - send$pause -
// $home sh$orten". The cursor keys work at any time; every other command
// waits for the end of a pass. Each command that asks a file starts in the
// sysex directory, and the directory its browser was left in becomes the
// sysex directory.

#include "seq/ui/ui_context.h"

namespace seq::ui {

// A key of the Sysex view.
void sysex_view_key(UiContext& c, shared::screen::KeyCode key);
// The display's step for the Sysex view (redraw: REDRAW_ALL draws the frame).
void draw_sysex_view(UiContext& c, int redraw);
// Sends every item in list order (Ctrl+S, autosysex, a): "Sysex files sent",
// or the first failure's message with the cursor on the item that failed;
// "No selected block" for an empty list.
void send_sysex_list(UiContext& c);

// The first item shown so that `current` stays among the 39 rows (steps of 10).
int sysex_scroll(int first_shown, int current);

}  // namespace seq::ui
