#pragma once
// Text files read into a text slot (the notes' templates, the help file).
//
// A text file is read as the suite's texts were written: a CR before an LF is
// dropped, a Ctrl+Z ends the text, every line keeps its first 78 characters
// (the rest of a longer line is skipped).

#include <string>
#include <string_view>
#include <vector>

#include "seq/song/song.h"

namespace seq::files {

inline constexpr int TEXT_LINE_MAX = 78;

// read_text_file results.
inline constexpr int TEXT_READ = 1;
inline constexpr int TEXT_SLOT_FULL = -1;   // the lines that fitted were read
inline constexpr int TEXT_UNREADABLE = -2;  // the file cannot be opened (or is no file)

// The lines of a text file's bytes, each cut at TEXT_LINE_MAX. `ends_open` is
// set when the last line has no line end.
std::vector<std::string> text_lines(std::string_view bytes, bool* ends_open = nullptr);

// Reads the file at `path` into the text slot before line `line` (lines that
// do not exist yet are added as empty ones). Each line goes in with its line
// feed; the last one without when the file does not end with one and nothing
// follows it in the slot. Whole lines only: when the slot cannot take them
// all, those that fit stay and the result is TEXT_SLOT_FULL.
int read_text_file(song::Song& song, int slot, int line, const std::string& path);

// Frees the slot's text and its blocks.
void clear_slot_text(song::Song& song, int slot);

}  // namespace seq::files
