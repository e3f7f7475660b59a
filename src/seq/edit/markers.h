#pragma once
// The Global view's joker, loop and punch commands, its event filter and
// the keys that move the song position.
//
// Jokers are beat markers A..Z kept ascending in SongState::jokers. Every
// joker command but clear all also switches the joker display on (the UI's
// show_jokers). Positions are (beat, tick); a command that moves the song
// position returns the new one and the UI stores it.

#include <cstdint>
#include <optional>

#include "seq/edit/block.h"
#include "seq/edit/edit_result.h"
#include "seq/song/song.h"

namespace seq::edit {

// --- Jokers menu ---
void joker_insert(song::SongState& state);                        // i, Ctrl-Ins
// d, Ctrl-Del: every joker in the song position's unit (`unit` beats; 1
// when zoomed in or from the Note view).
void joker_delete(song::SongState& state, int unit);
std::optional<song::SongPosition> joker_next(const song::SongState& state, int display_unit);  // n, Ctrl-F6
std::optional<song::SongPosition> joker_previous(const song::SongState& state);               // p, Ctrl-F5
void joker_right(song::SongState& state, int display_unit);       // r, Ctrl-F8
void joker_left(song::SongState& state, int display_unit);        // l, Ctrl-F7
void joker_clear(song::SongState& state);                         // c
// Goto joker: the joker of that rank (0 = A), or the last one when the list
// is shorter; nothing without jokers.
std::optional<song::SongPosition> joker_goto(const song::SongState& state, int rank);

// --- Loop menu (each recomputes the song length) ---
void loop_toggle(song::Song& song);               // l
void loop_all(song::Song& song, bool on);         // o (on), f (off)
EditResult loop_set(song::Song& song, const EditCursor& at);      // s
EditResult loop_set_all(song::Song& song, const EditCursor& at);  // a

// --- Punch menu ---
void punch_set_in(song::SongState& state, int beat);   // i
void punch_set_out(song::SongState& state, int beat);  // o
EditResult punch_toggle(song::SongState& state);       // u
// Punch-in within 0..9998, punch-out within 0..9999 and above punch-in.
void punch_normalise(song::SongState& state);

// --- Event filter ("visu filter") ---
// The beat_summary bit number 0..6 a key of the filter menu selects
// (n A c p a b t), FILTER_OFF for f or Enter, `current` for any other key.
inline constexpr int FILTER_OFF = 7;
int filter_for_key(int key, int current);
// The status class of a filter bit (0x90 for notes ... 0xF0 for tempo), 0 for none.
std::uint8_t filter_status(int filter);

// --- moving the song position in the Global view ---
enum class GlobalMove { home, left, right, ctrl_left, ctrl_right, alt_left, alt_right, end, tab, shift_tab };

struct MoveGrid {
    int display_unit = 1;  // grid_step
    int unit = 4;          // the grid unit (beats per measure or unzoom)
    bool zoomed = false;
};

// The new song position: kept within 0..9999 and, when it changed, rounded
// down to the display unit with tick 0. Tab and Shift-Tab visit the events
// of the filtered kind (any event with FILTER_OFF) in the track.
song::SongPosition global_move(const song::Song& song, GlobalMove move, song::SongPosition from, int track,
                               const MoveGrid& grid, int filter);

}  // namespace seq::edit
