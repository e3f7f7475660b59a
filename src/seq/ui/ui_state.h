#pragma once
// UiState: the one record of what the user interface shows and how.
//
// The command context changes it (dispatch_key and the commands it runs);
// the display context reads it on every pass, serves the redraw requests and
// keeps in `drawn` what it drew last. The two contexts never run at the same
// time, so nothing here is atomic. One instance lives beside the Song and is
// passed by reference; the song-wide values (transport position, current
// track, signature, unzoom, jokers, punch) stay in the SongState.

#include <array>
#include <cstdint>

#include "seq/ui/text_view_state.h"
#include "seq/ui/note_view_state.h"
#include "seq/ui/file_state.h"

namespace seq::ui {

// View numbers (current_view).
inline constexpr int VIEW_GLOBAL = 0;
inline constexpr int VIEW_VAR = 1;
inline constexpr int VIEW_NOTE = 2;
inline constexpr int VIEW_EVENT = 3;
inline constexpr int VIEW_INFO = 4;
inline constexpr int VIEW_SYSEX = 5;
inline constexpr int VIEW_LOOK = 6;
inline constexpr int VIEW_HELP = 7;
inline constexpr int VIEW_FULL = 8;
inline constexpr int VIEW_FILE = 10;  // the File view runs its own loop; the display draws nothing
inline constexpr int VIEW_NONE = -1;  // drawn.view before the first pass

// The letter that marks each view 0..8 in the view menu.
inline constexpr char VIEW_LETTERS[] = "GVNEISLHU";
constexpr char view_letter(int view) { return view >= 0 && view <= VIEW_FULL ? VIEW_LETTERS[view] : 0; }

// redraw requests.
inline constexpr int REDRAW_NONE = 0;
inline constexpr int REDRAW_PARTS = 1;  // the view's changing parts
inline constexpr int REDRAW_ALL = 2;    // the whole view and its menu lines

// grid_flags bits.
inline constexpr int GRID_ZOOMED = 0x01;    // one beat per Global-view cell
inline constexpr int GRID_MEASURES = 0x02;  // the unit is a measure, not the unzoom value

// The Global view's event filter: a beat_summary bit number 0..6, or none.
inline constexpr int FILTER_NONE = 7;

// Var view column cursor (1..20; column 4, the status, is never selected).
inline constexpr int VAR_COLUMN_NAME = 1;
inline constexpr int VAR_COLUMN_LAST = 20;

// What the display drew last; the dispatcher compares against it.
struct DrawnState {
    int view = VIEW_NONE;
    int track = -1;
    std::int32_t beat = -1;  // cursor beat
    int var_column = -1;
    std::int32_t origin = 0;  // first beat the Global view shows
    // The Global view cursor on screen: its grid cell (-1 none), its row and
    // the attribute of the track cell it covers.
    int cursor_cell = -1;
    int cursor_row = 0;
    std::uint8_t cursor_saved_attr = 0;
    int tempo = -1;                     // tempo last shown during a pass
    bool flash_on = false;              // the memory field is highlighted
    std::uint32_t flash_time = 0;       // elapsed-counter reading of the flash
};

struct UiState {
    int current_view = VIEW_GLOBAL;
    int previous_view = VIEW_GLOBAL;  // the Info view's Esc returns here
    int redraw = REDRAW_ALL;
    bool recompute_length = false;

    int solo_track = -1;

    int event_kind = 7;  // the Event view's kind: 0..127 controller, 128..131
    int last_controller = 7;

    // Grid (apply_grid keeps these consistent with the song's signature and unzoom).
    int grid_flags = 0;
    int unit = 4;       // beats per grid unit
    int grid_step = 4;  // beats per Global-view cell
    int ticks_per_column = 12;

    // Time display (status line).
    int time_mode = 2;
    int time_kind = 0;

    // Time cursor increment of the current track (loaded by select_track).
    std::uint8_t unit_flags = 0;
    std::uint8_t increment_divisor = 4;
    int increment = 48;  // ticks
    int increment_track = -1;  // the track whose settings these are

    bool step_entry = false;
    bool show_loops = false;
    bool show_jokers = false;
    bool record_append = false;  // record appending (Ap) or overwriting (Ov)
    int view_filter = FILTER_NONE;
    int var_column = VAR_COLUMN_NAME;
    bool tempo_mode = false;  // Alt+T during a pass is running

    // Requests to the display context.
    bool recompute_origin = true;
    bool cursor_moved = true;
    bool track_dirty = false;
    // Tracks whose beat summaries must be recomputed (after recording), -1 none.
    std::array<int, 2> pending_summaries{-1, -1};
    // The Note view: play the note under the cursor (its echo), and forget the
    // cell it remembers under the cursor.
    bool note_echo = false;
    bool forget_note_cell = false;
    // MIDI notes received before the Note view opened count as seen (step entry).
    bool note_input_seen = false;

    InfoViewState info;
    HelpViewState help;
    NoteViewState note;
    EventViewState event;

    DrawnState drawn;
    FilesState files;  // the file commands and the sysex librarian
};

}  // namespace seq::ui
