#pragma once
// The track settings of the Var view: one column of the current track's row
// at a time, chosen with the column cursor or a column's hot letter, changed
// by a prompt, a step key (F5/F6 by one, F7/F8 by the column's step), * (the
// default) or, for the filters, Enter + and -.
//
// Settings changed during a pass reach the track's PlayList entry at once; the
// initial bank, patch, volume and balance go to every track on the same port
// and channel (they share one instrument) and, when typed or stepped, to the
// instrument itself. Program, volume and pan messages played on the MIDI
// keyboard become the current track's initial values while the Var view is
// shown (take_learned_settings), without being sent back.

#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// The Var view's key handler (dispatch_key calls it in the Var view).
void var_view_key(UiContext& c, shared::screen::KeyCode key);

// Once per round while the Var view is current: the values the MIDI keyboard
// sent since the last round become the current track's initial patch, volume
// and balance.
void take_learned_settings(UiContext& c);

// Changes one setting of the current track. `key` opened it (a digit starts
// the number prompt with that digit); `learned` is a value taken from MIDI
// input (stored without a prompt and not sent), or -1. Returns the column to
// select afterwards (the filter menu moves to the kind it switched).
int edit_track_setting(UiContext& c, int column, shared::screen::KeyCode key, int learned);

// The column Left or Right reaches from `column` (wrapping, the status column skipped).
int next_var_column(int column, int direction);

}  // namespace seq::ui
