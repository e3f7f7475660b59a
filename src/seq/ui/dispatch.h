#pragma once
// dispatch_key: where every key the main loop reads goes.
//
// A key is offered first to the global keys (view selection, goto, tempo,
// metronome and the other switches, in every view), then — unless a redraw
// is pending, which the display serves before the next key — to the current
// view's handler, and in the Global and Var views to the mute, solo, archive
// and unmute-all keys. Commands of other subsystems are reached through
// UiServices; without them their keys do nothing.
//
// Global keys are capitals, Ctrl, Alt and function keys; the views' own
// commands are small letters ('G' shows the Global view, 'g' is its goto).

#include "seq/ui/ui_context.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// Control keys the dispatcher names.
namespace ctrl {
inline constexpr shared::screen::KeyCode B = 2, C = 3, E = 5, F = 6, G = 7, L = 12, O = 15, P = 16, Q = 17,
                                         S = 19, T = 20, U = 21, V = 22, W = 23, X = 24, Z = 26;
}  // namespace ctrl

class Dispatcher {
public:
    explicit Dispatcher(UiContext& c) : c_(c) {}

    // Once per main-loop round with the key read (NO_KEY when none) and the pass mode.
    void dispatch_key(shared::screen::KeyCode key, int pass_mode);
    // The global keys of every view.
    void global_key(shared::screen::KeyCode key);

private:
    bool idle() const { return pass_mode_ == song::PASS_IDLE; }
    void view_key(shared::screen::KeyCode key);
    // A view other than the one drawn: ask the whole redraw, forget the menus' marks.
    void note_view_switch();
    void global_view_key(shared::screen::KeyCode key);
    void full_view_key(shared::screen::KeyCode key);

    // Global keys by group (dispatch_global.cpp).
    bool view_switch_key(shared::screen::KeyCode key);
    bool control_key(shared::screen::KeyCode key);
    bool switch_key(shared::screen::KeyCode key);
    void metronome_key();
    void next_time_display();
    void time_display_menu();
    void signature_prompt();
    void unzoom_prompt();
    void countdown_prompt();
    void zap_prompt();
    void tempo_key();
    void tempo_mode();  // dispatch_tempo.cpp

    // Mute, solo, archive, unmute all (dispatch_tracks.cpp).
    void track_flag_key(shared::screen::KeyCode key);
    void mute_key();
    void archive_key();
    void solo_key();
    void end_solo();
    void unmute_all();
    int recording_track() const;
    // During a pass, the entry of slot t takes the slot's flags (with a solo
    // set, a track other than the solo stays muted in its entry).
    void follow_entry(int t, bool silence);

    void show_info(int n) { c_.messages.show_info(n); }
    void recompute_song_length();

    UiContext& c_;
    int pass_mode_ = song::PASS_IDLE;
};

}  // namespace seq::ui
