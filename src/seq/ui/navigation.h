#pragma once
// Navigation the views share: the current-track cursor, the time cursor of
// the Note and Event views with its increment, the Goto menu and jokers, and
// the display grid (zoom, unzoom, signature) that decides what one cell of
// the Global view is.

#include <cstdint>

#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// --- grid ---
// unit = beats per measure (GRID_MEASURES) or unzoom; grid_step = 1 zoomed, else unit.
void compute_grid(UiState& ui, const song::SongState& state);
// apply_grid: after a change of grid_flags, unzoom or beats per measure; also
// sets ticks_per_column and the time display, and rounds the block and the
// punch range to the new unit when not zoomed.
void apply_grid(UiContext& c);
// The smallest of 3, 6, 8, ... 192 ticks per Note-view column that shows a unit in 75 columns.
int ticks_per_column_for(int unit);
// Beat rounded down to a multiple of step (towards minus infinity).
std::int32_t round_down(std::int32_t beat, int step);

// --- current track ---
// Up/Down, PgUp/PgDn, Ctrl+Up/Down (Global, Var and Full views); true when taken.
bool track_cursor_key(UiContext& c, shared::screen::KeyCode key);
// PgUp/PgDn, Ctrl+PgUp/PgDn (Note and Look views); true when taken.
bool track_page_key(UiContext& c, shared::screen::KeyCode key);
// Clamps current_track to 0..39; when it changed, or forced, loads the
// track's increment settings.
void select_track(UiContext& c, bool force);

// --- time cursor ---
// The increment in ticks for a track's unit_flags and divisor.
int increment_ticks(std::uint8_t unit_flags, std::uint8_t divisor);

struct TimeCursor {
    std::int32_t beat = 0;  // 0..9999
    int tick = 0;           // 0..191
};
// Moves a time cursor by one of the cursor keys; true when the key is one.
// `last_beat` is what Ctrl+End goes to (the current track's last beat).
bool move_time_cursor(shared::screen::KeyCode key, TimeCursor& cursor, int increment, int unit,
                      std::int32_t last_beat);
// The same on the transport position, with the current track's last beat.
bool move_time_cursor(UiContext& c, shared::screen::KeyCode key);
// The increment prompt of the Note and Event views.
void set_increment(UiContext& c);

// --- goto ---
void goto_menu(UiContext& c);
void goto_joker(UiContext& c);
// Sets the transport position to (beat, 0).
void goto_beat(UiContext& c, std::int32_t beat);

}  // namespace seq::ui
