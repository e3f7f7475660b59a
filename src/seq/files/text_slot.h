#pragma once
// The text slots (sysex list, notes, listing): plain bytes in the slot's run.
//
// A text slot's run holds the bytes, lines separated by LF, and one final
// NUL; `cells` is the length including the NUL (0 for no text) and `beats`
// the number of line feeds. At most TEXT_SLOT_MAX_BLOCKS blocks.

#include <string_view>

#include "seq/song/song.h"

namespace seq::files {

// The text without its NUL ("" when the slot holds none).
std::string_view slot_text(const song::Song& song, int slot);

// Replaces the slot's text (cut at its first NUL). A slot without a run gets
// one; the run is resized to fit. False, text unchanged, when the text needs
// more than the text limit or the pool has no room.
bool set_slot_text(song::Song& song, int slot, std::string_view text);

// Number of line feeds in a text.
int count_lines(std::string_view text);

}  // namespace seq::files
