#pragma once
// The state of the Note and Event views: what the editing keys change (the
// cursor key, the selected field, the memorized values of a new note or
// event) and what the display drew last (the key window, the page, the
// cursor's cells). One instance of each lives in the UiState for the run.

#include <array>
#include <cstdint>

#include "seq/edit/note_find.h"
#include "seq/song/cell.h"

namespace seq::ui {

// Fields of the Note view (menu letters s, l, k, v, o, c).
enum NoteField : int { NOTE_START, NOTE_LENGTH, NOTE_KEY, NOTE_VELOCITY, NOTE_RELEASE, NOTE_CHANNEL };
// Fields of the Event view (menu letters n, s, v, c).
enum EventField : int { EVENT_NUMBER, EVENT_START, EVENT_VALUE, EVENT_CHANNEL };

// Name styles of the key column and display styles of the roll.
inline constexpr int NAMES_NUMBERS = 0, NAMES_SHARPS = 1, NAMES_FLATS = 2;
inline constexpr int SHOW_BARS = 0, SHOW_STARTS = 1, SHOW_ENDS = 2;

// Echo requests.
inline constexpr int ECHO_NONE = 0, ECHO_PLAY = 1, ECHO_IF_CHANGED = 2;

// One screen cell as it was before the cursor changed it.
struct SavedCell {
    std::uint8_t col = 0, row = 0;
    std::uint16_t cell = 0;
};

// The cells the cursor changed, put back when it moves.
struct CursorCells {
    static constexpr int MAX = 96;
    std::array<SavedCell, MAX> cells{};
    int count = 0;
};

struct NoteViewState {
    int cursor_key = 64;
    int low = 40;  // lowest key shown, 0..90
    int name_style = NAMES_SHARPS;
    int display_style = SHOW_BARS;
    bool letter_mark = false;
    bool echo = true;
    int field = NOTE_START;
    int memo_length = 48;
    int memo_velocity = 127;
    int memo_release = 127;
    int memo_channel = 1;  // 1..16
    edit::FoundNote under;       // the note under the cursor
    int echo_request = ECHO_NONE;

    // Key window: chosen from the notes at the next full redraw; while the
    // view was entered during a pass, at every full redraw of that pass.
    bool choose_keys = true;
    bool keys_follow_pass = false;

    // What the display drew last.
    std::int32_t drawn_first = -1;  // first beat shown
    int drawn_low = -1;
    int drawn_unit = -1;
    int drawn_field = -1;
    CursorCells cursor;
};

// The memorized value of a new event of each event number 0..131.
inline std::array<int, 132> initial_event_memory() {
    std::array<int, 132> m{};
    m[7] = 127;
    m[10] = 64;
    m[64] = 127;
    m[song::EVENT_TEMPO] = 120;
    return m;  // the bender's 0 is its centre
}

struct EventViewState {
    int field = EVENT_NUMBER;
    std::array<int, 132> memo = initial_event_memory();
    int memo_channel = 1;  // 1..16
    int under = -1;         // index of the event under the cursor, -1 none

    std::int32_t drawn_first = -1;
    int drawn_kind = -1;
    int drawn_unit = -1;
    int drawn_field = -1;
    int drawn_memo = 0x7FFFFFFF;
    CursorCells cursor;
};

}  // namespace seq::ui
