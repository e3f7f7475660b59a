#pragma once
// The keys of the Note and Event views: the cursor, the fields of the note
// or event under the cursor (or the memorized values of a new one), insert,
// delete, memorize, the progressions, interpolation and extraction, the block
// marks with ticks, and step entry from the MIDI keyboard.
//
// The edits themselves are seq::edit's (note_edit, event_edit, progression,
// interpolate, extract); here the prompts are asked, the cursor follows and
// the result's numbered message is shown.

#include "seq/edit/extract.h"
#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

void note_view_key(UiContext& c, shared::screen::KeyCode key);
// Once per main-loop round while the Note view shows: the notes played on the
// MIDI keyboard (step entry, or the cursor key alone).
void note_view_input(UiContext& c);
void event_view_key(UiContext& c, shared::screen::KeyCode key);

// --- shared by the two views (keys_shared.cpp) ---
// A position prompt on the message line; false on Esc.
bool ask_view_position(UiContext& c, const char* label, std::int32_t& beat, int& tick,
                       shared::screen::KeyCode first = shared::screen::NO_KEY);
// The prompts of an extraction: the range, min and max within lo..hi (from
// x.min and x.max), the channel; false on Esc.
bool ask_extraction(UiContext& c, edit::Extraction& x, int lo, int hi);
// A number prompt on the message line (clamped to min..max); false on Esc.
bool ask_view_number(UiContext& c, const char* prompt, int& value, int min, int max,
                     shared::screen::KeyCode first = shared::screen::NO_KEY);
// Two position prompts from the block's begin and end (ticks included; the
// cursor where none is set), as absolute ticks; false on Esc.
bool ask_range(UiContext& c, const char* start_label, const char* end_label, std::int32_t& start,
               std::int32_t& end);
// Alt+F1 / Alt+F2: the block begin or end at the cursor; true when taken.
bool block_mark_key(UiContext& c, shared::screen::KeyCode key);
// u, i: the increment of the current track; true when taken.
bool increment_key(UiContext& c, shared::screen::KeyCode key);
// A small (one increment) or large (one beat) step of a position, forwards or
// back; a small step snaps to the increment grid as the cursor keys do.
void step_position(const UiContext& c, std::int32_t& beat, int& tick, bool large, bool up);
// F5..F8 as (large, up); false for other keys.
bool step_key(shared::screen::KeyCode key, bool& large, bool& up);
bool digit_or_enter(shared::screen::KeyCode key);

}  // namespace seq::ui
