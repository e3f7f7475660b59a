#pragma once
// Undo and redo from the keyboard: Alt+Backspace undoes the latest change to
// the song, Alt+Y redoes it. Both keys are free in every view. Each user
// command is one step; the message line says what was undone or redone.

#include <string>

#include "shared/screen/key_codes.h"

namespace seq::frame {

inline constexpr shared::screen::KeyCode UNDO_KEY = shared::screen::extended_key(0x0E);  // Alt+Backspace
inline constexpr shared::screen::KeyCode REDO_KEY = shared::screen::extended_key(0x15);  // Alt+Y

// What a step is called: the message the command left on the message line
// (its own words, "Block pasted"), or a plain name when it said nothing.
std::string step_name(const std::string& message_before, const std::string& message_after);

}  // namespace seq::frame
