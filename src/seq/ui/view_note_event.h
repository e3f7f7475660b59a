#pragma once
// The Note view (a piano roll of one unit of the current track) and the
// Event view (a graph of one event kind over the same stretch), drawn by the
// display context, and the Note view's echo.
//
// Both draw in three layers: the whole view (a view switch, a change of
// track), the area (a new page, a new key window, an edit), and the cursor,
// which puts back the cells it changed before it moves. During a pass the
// cursor follows the transport position and the view pages with the music.

#include <string>

#include "seq/song/song_state.h"
#include "seq/ui/time_window.h"
#include "seq/ui/ui_context.h"

namespace seq::ui {

// The Note view (view 2) and the Event view (view 3), one display pass each.
void draw_note_view(UiContext& c, song::SongPosition at);
void draw_event_view(UiContext& c, song::SongPosition at);

// Finds the note under the cursor (the cursor key's note-on in the cursor's
// slot) into the Note view's state and, unless only searching, plays it as
// the echo request asks.
void echo_note(UiContext& c, bool search_only);

// The event of the Event view's kind under the cursor (an index in the
// current track's list), or -1.
int find_event_under(UiContext& c);

// The three characters of a key row's name in a name style.
std::string note_name(int key, int style);
// The cursor's letter for a key (letter mark on), sharps or flats by style.
char cursor_letter(int key, int style);

// The window of the views for the current unit and a cursor beat.
TimeWindow view_window(const UiContext& c, std::int32_t cursor_beat);

// Puts back the cells a cursor changed.
void restore_cells(shared::screen::Screen& s, CursorCells& saved);
// Saves a cell, then sets its attribute (and its character unless 0).
void change_cell(shared::screen::Screen& s, CursorCells& saved, int col, int row, std::uint8_t attr,
                 std::uint8_t ch = 0);

// Row 6: the beat labels, the jokers (when shown) and the block marks.
void draw_view_ruler(UiContext& c, const TimeWindow& w);
// Row 4's unit and increment fields (columns 28..36), shared by both views.
void show_increment_fields(UiContext& c);
// A position as the fields show it: "BBBB:TTT", or "BBBB:NN'" in division mode.
void show_position_field(UiContext& c, std::int32_t beat, int tick);

}  // namespace seq::ui
