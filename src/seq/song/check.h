// Invariant checker for a slot's cell list, for tests and debug checks.
#pragma once

#include <string>

namespace seq::song {

class Song;

// "" when the track is sound; otherwise what is wrong, e.g.
// "beat marker 3 at cell 7 numbered 4". Checks: START first, markers
// consecutive from 0, `beats` and `cells` match, END last, cells <= 16380,
// events within the run, ticks 0..191, no VOID_MARK,
// event ticks ascending within a beat, every status byte with its top
// bit set (VOID_MARK cells and cleared top bits are allowed inside_edit).
// A slot without cells must have cells == 0 and beats == 0; the header
// copy (slot 44) only must own no cells; text slots only must fit their run.
std::string check_track(const Song& song, int slot, bool inside_edit = false);

// A slot's cell list as one line of text, for tests and diffs:
// "START B0 12:90,3C,64 B1{01} VOID END" — events as tick:status,data1,data2
// in hex, beat markers with their summary in braces when it is not zero.
std::string dump_track(const Song& song, int slot);

}  // namespace seq::song
