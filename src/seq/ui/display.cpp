#include "seq/ui/display.h"

#include <algorithm>

#include "seq/ui/navigation.h"
#include "seq/ui/sysex_view.h"
#include "seq/ui/text_views.h"
#include "seq/ui/text_lines.h"
#include "seq/ui/view_frame.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {

namespace {

constexpr std::uint32_t FLASH_UNITS = 10000;  // 0.1 s of the elapsed counter

// Error messages of an input overflow.
constexpr int ERROR_OVERFLOW_RESET = 51;
constexpr int ERROR_OVERFLOW_FAILED = 54;

}  // namespace

// The flag is tested only between passes, so clearing it lets the current pass and its yield
// finish.
void Display::display_loop(const std::atomic<bool>& running, const std::function<void()>& yield) {
    while (running.load(std::memory_order_acquire)) {
        display_pass();
        yield();
    }
}

void Display::refresh_status() {
    UiState& ui = c_.ui;
    UiServices& sv = c_.services;
    StatusLine& st = c_.status;
    const int pass = c_.pass_mode();

    // The error waits while a prompt is open; the overflow is tested again on each pass.
    if (sv.midi_overflowed() && c_.prompts.prompt_depth() == 0)
        c_.messages.show_error(sv.reset_midi_port() ? ERROR_OVERFLOW_RESET : ERROR_OVERFLOW_FAILED);

    // A negative count means there is no recording figure to show, and the pool's free space is
    // shown instead.
    const long free_cells = sv.recording_cells_free();
    if (pass >= song::PASS_RECORD && free_cells >= 0)
        st.show_memory(free_cells, false);
    else
        st.show_memory(long(c_.song.pool.free_blocks()) * song::BLOCK_CELLS / 1000, true);

    // Taken even when the flash is switched off, so that old input does not cause a flash once it
    // is switched on.
    const bool input = sv.take_midi_input();
    if (c_.config.MIDIFLASH() && input) {
        st.flash_memory(true);
        ui.drawn.flash_on = true;
        // Each new input restarts the time, so steady input keeps the field lit.
        ui.drawn.flash_time = sv.elapsed();
    } else if (ui.drawn.flash_on && sv.elapsed() - ui.drawn.flash_time > FLASH_UNITS) {
        st.flash_memory(false);
        ui.drawn.flash_on = false;
    }

    if (pass == song::PASS_IDLE) {
        ui.drawn.tempo = -1;  // the pass's end shows the initial tempo: the next pass shows its own
    } else {
        const int tempo = c_.song.state.current_tempo.load(std::memory_order_relaxed);
        if (tempo != ui.drawn.tempo) {
            st.show_tempo(tempo);
            ui.drawn.tempo = tempo;
        }
    }

    switch (sv.take_blink()) {
    case 1: st.blink_time(c_.config.METROBLINK() != 0); break;
    case 3: st.blink_time(false); break;
    default: break;
    }

    TimeContext tc;
    tc.tempo = c_.song.state.current_tempo.load(std::memory_order_relaxed);
    tc.chrono = sv.chrono();
    // Measures are grouped by the signature, the other modes by the unzoom value; for beats the
    // unit below comes from the grid instead.
    tc.group = ui.time_mode == TIME_MEASURES ? c_.song.state.beats_per_measure : c_.song.state.unzoom;
    const int unit = ui.time_mode == TIME_BEATS ? ui.unit : tc.group;
    st.show_time(ui.time_mode, ui.time_kind, unit, c_.song.state.song_length, snapshot_, tc);
}

void Display::settle_summaries() {
    auto& pending = c_.ui.pending_summaries;
    auto recompute = [this](int t) {
        if (song::is_track_slot(t) && c_.song.slots[static_cast<std::size_t>(t)].events)
            c_.song.recompute_summaries(0, song::LAST_BEAT, t, song::SUMMARY_ALL);
    };
    if (c_.ui.current_view == VIEW_GLOBAL) {
        // The Global view shows every summary: all pending ones now.
        for (int& t : pending) {
            if (t >= 0) recompute(t);
            t = -1;
        }
        return;
    }
    // Elsewhere one stays pending (the newest); an older different one goes now.
    if (pending[0] >= 0 && pending[1] >= 0) {
        if (pending[0] != pending[1]) recompute(pending[0]);
        pending[0] = pending[1];
        pending[1] = -1;
    }
}

void Display::display_pass() {
    UiState& ui = c_.ui;
    snapshot_ = c_.song.state.transport();
    c_.services.show_macro_state();
    refresh_status();

    if (ui.redraw == REDRAW_ALL) {
        c_.menus.select_hot(view_letter(ui.current_view), VIEW_MENU_LINE);
        if (ui.drawn.view == VIEW_INFO && ui.current_view != VIEW_INFO) c_.messages.clear_message();
        if (ui.drawn.view == VIEW_HELP && ui.current_view != VIEW_HELP) release_help_text(c_);
    }

    settle_summaries();

    compute_grid(ui, c_.song.state);
    cursor_beat_ = round_down(snapshot_.beat, ui.grid_step);

    // Each view declares its rows as it draws (view_frame.h); this holds for
    // one that does not.
    declare_view_rows(c_, 0, -1);
    switch (ui.current_view) {
    case VIEW_GLOBAL: draw_global(); break;
    case VIEW_VAR: draw_var(); break;
    case VIEW_FULL: draw_full(); break;
    case VIEW_NOTE: draw_note_view(c_, snapshot_); break;
    case VIEW_EVENT: draw_event_view(c_, snapshot_); break;
    case VIEW_FILE:
        // Its own key loop draws it; a short terminal keeps its header and highlighted row in sight.
        declare_view_rows(c_, TEXT_FIRST_ROW - VIEW_FIRST_ROW, ui.files.file_bar_row);
        ui.drawn.view = VIEW_FILE;
        break;
    case VIEW_SYSEX:
        declare_view_rows(c_, TEXT_FIRST_ROW - VIEW_FIRST_ROW,
                          TEXT_FIRST_ROW + ui.files.sysex_current - ui.files.sysex_first);
        draw_sysex_view(c_, ui.redraw);
        ui.redraw = REDRAW_NONE;
        ui.drawn.view = VIEW_SYSEX;
        ui.drawn.track = c_.current_track();
        break;
    default:
        // The other views draw themselves through their hook; a view switch still
        // gives them a clean area and an empty command menu.
        if (ui.redraw == REDRAW_ALL) {
            clear_view(c_, "", 0);
            c_.menus.show_menu("", COMMAND_MENU_LINE);
        }
        if (!draw_text_view(c_, ui.current_view, ui.redraw)) c_.services.draw_other_view(ui.current_view, ui.redraw);
        ui.redraw = REDRAW_NONE;
        ui.drawn.view = ui.current_view;
        ui.drawn.track = c_.current_track();
        break;
    }
    c_.screen.set_current_attr(c_.config.A_GEN());
}

}  // namespace seq::ui
