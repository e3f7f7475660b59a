#pragma once
// The three views that show text rather than music.
//
//   Info  the song's notes (the notes slot), edited in place: typing, Enter,
//         the cursor keys, Backspace, Del, Ctrl+Del, Ctrl+Y; Ctrl+F1 includes
//         a text file (a "*.tpl" template) before the cursor line, Ctrl+F2
//         types the date and time. Lines hold at most 78 characters.
//   Look  statistics of the current track.
//   Help  the help file (KOLMHELP, else "KOL.HLP" here or among the shipped
//         files), scrolled by line and by page. It is read each time the
//         view opens and given back when another view is drawn.
//
// The draw_ functions are the display context's steps; the key handlers run
// in the command context, only while idle.

#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// The display's step for the Info, Look and Help views; false for another view.
bool draw_text_view(UiContext& c, int view, int redraw);

void draw_info_view(UiContext& c, int redraw);
void notes_key(UiContext& c, shared::screen::KeyCode key);

void draw_look_view(UiContext& c, int redraw);

void draw_help_view(UiContext& c, int redraw);
// Up and Down one line, PgUp and PgDn 20, Home and End the first and last line.
void help_scroll_key(UiContext& c, shared::screen::KeyCode key);
void release_help_text(UiContext& c);

}  // namespace seq::ui
