#pragma once
// The block selection, the clipboard and the Block menu.
//
// A block is beats begin..end-1 of the block track (SongState::selection).
// The clipboard (SLOT_CLIPBOARD) holds copied beats as a cell list; the
// header copy (SLOT_CLIPBOARD_HEADER) holds the settings of the track last
// copied whole. Each Block menu entry is one function here; the UI asks the
// repeat or size prompts, builds the cursor and shows the result's message.
// The commands act only while no pass runs; during a pass they report
// nothing and change nothing.

#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

// Where the Global view's cursor stands: the current track, the cursor beat
// (the song position rounded down to the display unit) and the display unit
// in beats (grid_step: 1 when zoomed in, else the grid unit).
struct EditCursor {
    int track = 0;
    int beat = 0;
    int unit = 1;
};

// The cursor of a song state for a display unit.
EditCursor cursor_of(const song::SongState& state, int display_unit);

// --- clipboard ---
bool clipboard_filled(const song::Song& song);
int clipboard_beats(const song::Song& song);
// Beats begin..end-1 of the track into the clipboard; clears the header copy.
bool copy_block(song::Song& song, int track, int begin, int end);
// All beats of the track, then its header into the header copy.
bool copy_track(song::Song& song, int track);
// Empties the clipboard and shrinks it to one block ("Buffer cleared in
// memory"; "No memory left to create buffer").
EditResult clear_buffer(song::Song& song);

// --- selection ---
bool block_valid(const song::BlockSelection& s);

// --- Block menu ---
EditResult block_copy(song::Song& song);                                      // c
EditResult block_paste(song::Song& song, const EditCursor& at, int repeat);   // p
EditResult block_cut(song::Song& song);                                       // k
EditResult block_paste_over(song::Song& song, const EditCursor& at, int repeat);  // o
EditResult block_join(song::Song& song, const EditCursor& at, int repeat);    // j
EditResult block_delete(song::Song& song);                                    // d
EditResult block_wipe(song::Song& song);                                      // w
EditResult block_begin(song::Song& song, const EditCursor& at);               // b
EditResult block_end(song::Song& song, const EditCursor& at);                 // e
EditResult block_zero(song::Song& song);                                      // z
EditResult block_glide(song::Song& song, const EditCursor& at);               // g
// s: the "Size of block=" prompt's default (the length in display units)...
int block_size_default(const song::Song& song, int display_unit);
// ...and the size the user gave.
EditResult block_size(song::Song& song, int size, int display_unit);
EditResult block_translate(song::Song& song, const EditCursor& at);           // t

}  // namespace seq::edit
