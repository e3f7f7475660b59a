#pragma once
// The display context's work: one redraw pass, and the loop that repeats it.
//
// A pass takes one snapshot of the transport position, refreshes the status
// fields that follow the engine (memory, MIDI flash, tempo, metronome blink,
// time), and draws the current view from what changed since the last pass:
// only the cursor when the position moved within the shown range, one track
// row for `track_dirty`, everything for `redraw`. The command context sets
// those requests (UiState); the pass serves and clears them. All drawing of a
// pass uses the snapshot, because the timer thread keeps moving the position.
//
// The pass never waits for a key. It runs only while the command context is
// handed over (Contexts), so it reads the song without locks.

#include <atomic>
#include <cstdint>
#include <functional>

#include "seq/ui/ui_context.h"

namespace seq::ui {

class Display {
public:
    explicit Display(UiContext& c) : c_(c) {}

    // One pass of the display loop (everything but the hand-over).
    void display_pass();
    // The display context's body: passes until `running` is cleared, handing
    // control back to the command context after each (`yield`).
    void display_loop(const std::atomic<bool>& running, const std::function<void()>& yield);

    // Of the latest pass.
    song::SongPosition snapshot() const { return snapshot_; }
    std::int32_t cursor_beat() const { return cursor_beat_; }

private:
    void refresh_status();
    void settle_summaries();

    // Global view (view_global.cpp).
    void draw_global();
    void update_origin(bool idle);
    void remove_global_cursor();
    void draw_global_cursor();
    void draw_grid_header();
    void draw_global_row(int track);
    void draw_row_marks(int track);

    // Track list (view_track_list.cpp), shared by the Global and Var views.
    void draw_track_list_header();
    void draw_track_list_row(int track);

    // Var and Full views (view_var.cpp, view_full.cpp).
    void draw_var();
    void draw_var_row(int track);
    void move_var_cursor();
    void draw_full();
    void move_full_cursor();

    UiContext& c_;
    song::SongPosition snapshot_{};
    std::int32_t cursor_beat_ = 0;
};

}  // namespace seq::ui
