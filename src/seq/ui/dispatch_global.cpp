// The global keys: they work in every view (the Info view takes only Esc).
#include <algorithm>

#include "seq/ui/dispatch.h"
#include "seq/ui/dispatch_edit.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr KeyCode F3 = 317, F4 = 318, F9 = 323;
constexpr KeyCode ALT_M = 306, ALT_U = 278, ALT_T = 276, ALT_S = 287, ALT_Z = 300, ALT_C = 302, ALT_E = 274,
                  ALT_R = 275, ALT_O = 280, ALT_P = 281, ALT_F = 289, ALT_B = 304, ALT_A = 286, ALT_L = 294;

constexpr int TIME_FIELD_COLUMN = 22, TIME_FIELD_WIDTH = 18;
// Alt+E shows INFO_SYNCHRO plus the mode, messages 77 to 81; one more mode would run into
// INFO_CARD_OK at 82.
constexpr int SYNCHRO_MODES = 5;

// Information messages of the switches ("off" entry; "on" is the next one).
constexpr int INFO_LOOPING_BEAT = 4, INFO_COUNTDOWNS = 6, INFO_INITIAL_SENT = 7, INFO_PANIC = 8,
              INFO_CHASE = 57, INFO_FLASH_OFF = 55, INFO_THRU_OFF = 65, INFO_PUNCH_OFF = 67, INFO_LOCAL_ON = 70,
              INFO_LOCAL_OFF = 71, INFO_SYNCHRO = 77, INFO_CARD_OK = 82, INFO_KEYSTART_ON = 85,
              INFO_KEYSTART_OFF = 86, INFO_BLINK_OFF = 89;
constexpr int ERROR_CARD = 31;

// An emptied field counts as an answer and keeps the value the prompt started with; on other
// results the callers leave their setting alone.
bool answered(int r) { return r == NUMBER_STORED || r == NUMBER_EMPTY; }

}  // namespace

// Offers the key to three groups in turn, and the first to take it ends the search. Nothing is
// reported back to dispatch_key, so a key taken here still reaches the view's handler when no
// redraw is pending; a new global key must therefore not double as a view command.
void Dispatcher::global_key(KeyCode key) {
    UiState& ui = c_.ui;
    if (key < 0 || ui.current_view > VIEW_FULL) return;  // no key, or input has ended
    if (ui.current_view == VIEW_INFO) {
        if (key == key::ESC) ui.current_view = ui.previous_view;
        return;
    }
    // Saved before the key can switch views, for Esc in the Info view to return to. The Info view
    // has returned above, so it is never recorded as its own predecessor.
    ui.previous_view = ui.current_view;
    if (view_switch_key(key)) return;
    if (control_key(key)) return;
    switch_key(key);
}

// Returns true for a key of this group even when a pass keeps it from acting, so that the later
// groups do not see it. The switch itself only sets current_view; note_view_switch then notices
// the difference from the drawn view.
bool Dispatcher::view_switch_key(KeyCode key) {
    UiState& ui = c_.ui;
    auto event_view = [&](int kind) {
        ui.event_kind = kind;
        ui.current_view = VIEW_EVENT;
    };
    switch (key) {
    case 'G':
    case key::ESC: ui.current_view = VIEW_GLOBAL; return true;
    case 'V': ui.current_view = VIEW_VAR; return true;
    case 'U': ui.current_view = VIEW_FULL; return true;
    case F9: ui.current_view = ui.current_view == VIEW_VAR ? VIEW_FULL : VIEW_VAR; return true;
    case 'N':
    case key::F10:
        ui.note_input_seen = true;
        ui.current_view = VIEW_NOTE;
        return true;
    // Leaves event_kind alone, so the Event view comes back with the kind chosen last.
    case 'E': ui.current_view = VIEW_EVENT; return true;
    case 'C':
    case key::F11: event_view(ui.last_controller); return true;
    case 'A': event_view(song::EVENT_AFTERTOUCH); return true;
    case 'P': event_view(song::EVENT_PROGRAM); return true;
    case 'B':
    case key::F12: event_view(song::EVENT_BENDER); return true;
    case 'T': event_view(song::EVENT_TEMPO); return true;
    case 'I': ui.current_view = VIEW_INFO; return true;
    case 'H':
    case key::F1:
        if (idle()) ui.current_view = VIEW_HELP;
        return true;
    case 'F':
        if (idle()) c_.services.file_menu();
        return true;
    case 'S': ui.current_view = VIEW_SYSEX; return true;
    case 'L': ui.current_view = VIEW_LOOK; return true;
    default: return false;
    }
}

// Like view_switch_key, takes its keys even when they do nothing, as during a pass. The keys
// without an idle() test, such as Ctrl+T, Ctrl+F and Ctrl+P, work while the song plays.
bool Dispatcher::control_key(KeyCode key) {
    UiState& ui = c_.ui;
    UiServices& sv = c_.services;
    song::SongState& st = c_.song.state;
    switch (key) {
    case ctrl::B:
        if (idle()) {
            // The transport's beat can lie outside the prompt's range, so it is brought inside
            // before it is offered as the default.
            int beat = std::clamp<std::int32_t>(st.transport().beat, 0, song::MAX_BEATS - 2);
            if (answered(c_.prompts.edit_number("Goto beat ", beat, 0, song::MAX_BEATS - 2, NO_KEY, 3)))
                goto_beat(c_, beat);
            ui.note_echo = true;
        }
        return true;
    case ctrl::T: {
        int track = c_.current_track();
        if (answered(c_.prompts.edit_number("Goto track ", track, 0, song::TRACK_COUNT - 1, NO_KEY, 3))) {
            st.current_track = track;
            select_track(c_, false);
        }
        ui.note_echo = true;
        return true;
    }
    case ctrl::C:
        if (idle() && (ui.current_view == VIEW_GLOBAL || ui.current_view == VIEW_NOTE))
            continuity_key(c_);
        return true;
    case ctrl::E:
        if (idle()) {
            ui.step_entry = !ui.step_entry;
            c_.status.show_pass_state(pass_mode_, ui.step_entry);
        }
        return true;
    case ctrl::F:
        sv.chase(std::max<std::int32_t>(st.transport().beat, 0));
        show_info(INFO_CHASE);
        return true;
    case ctrl::G:
        if (idle()) goto_menu(c_);
        return true;
    case ctrl::L:
        if (idle()) {
            compute_grid(ui, st);
            // Rounds to the display unit, which compute_grid has just brought up to date: with a
            // unit of 4, beat 30 gives 28. The cap at LAST_BEAT comes before the value is narrowed
            // to 16 bits.
            const std::int32_t beat = round_down(std::max<std::int32_t>(st.transport().beat, 0), ui.grid_step);
            c_.track().looping_beat = static_cast<std::uint16_t>(std::min<std::int32_t>(beat, song::LAST_BEAT));
            show_info(INFO_LOOPING_BEAT);
            ui.redraw = std::max(ui.redraw, REDRAW_PARTS);
            // Called directly because the closing test in dispatch_key compares only the track's
            // beats with the song length, and moving the looping beat changes neither.
            recompute_song_length();
        }
        return true;
    case ctrl::O: show_info(sv.toggle_local_control() ? INFO_LOCAL_ON : INFO_LOCAL_OFF); return true;
    case ctrl::P:
        sv.panic(c_.current_track());
        show_info(INFO_PANIC);
        return true;
    case ctrl::Q:
        sv.send_all_initial_settings();
        show_info(INFO_INITIAL_SENT);
        return true;
    case ctrl::S:
        if (idle()) sv.send_sysex_list();
        return true;
    case ctrl::V:
        // Rebuilds the summaries over the whole beat range, skipping slots that hold no data or
        // have no events.
        for (int t = 0; t < song::TRACK_COUNT; ++t)
            if (c_.song.slots[static_cast<std::size_t>(t)].holds_data() && c_.song.slots[static_cast<std::size_t>(t)].events)
                c_.song.recompute_summaries(0, song::LAST_BEAT, t, song::SUMMARY_ALL);
        ui.redraw = REDRAW_ALL;
        return true;
    case ctrl::W:
        // Macros are cleared even during a pass; the copy buffer only when idle.
        sv.clear_macros();
        if (idle()) clear_copy_buffer(c_);
        return true;
    case ctrl::X:
        if (sv.reinit_card())
            show_info(INFO_CARD_OK);
        else
            c_.messages.show_error(ERROR_CARD);
        return true;
    case ctrl::Z:
        // Flips this bit alone and keeps the zoom bit, unlike signature_prompt and unzoom_prompt,
        // which replace all the flags.
        ui.grid_flags ^= GRID_MEASURES;
        ui.redraw = REDRAW_ALL;
        apply_grid(c_);
        return true;
    default: return false;
    }
}

bool Dispatcher::switch_key(KeyCode key) {
    UiState& ui = c_.ui;
    auto& cfg = c_.config;
    UiServices& sv = c_.services;
    switch (key) {
    case F3:
    case ALT_M: metronome_key(); return true;
    case F4: next_time_display(); return true;
    case ALT_U: time_display_menu(); return true;
    case ALT_T: tempo_key(); return true;
    case ALT_S: signature_prompt(); return true;
    case ALT_Z: unzoom_prompt(); return true;
    case ALT_C: countdown_prompt(); return true;
    case ALT_E:
        // Steps through 0 to 4 and wraps: from 4, (4 + 1) % 5 gives 0.
        cfg.set_SYNCHRO(static_cast<std::uint8_t>((cfg.SYNCHRO() + 1) % SYNCHRO_MODES));
        sv.settings_changed();
        show_info(INFO_SYNCHRO + cfg.SYNCHRO());
        return true;
    case ALT_R:
        if (idle()) {
            ui.record_append = !ui.record_append;
            c_.status.show_record_mode(ui.record_append);
        }
        return true;
    case ALT_O:
        // Stored as exactly 0 or 1, because the value is added to the "off" message number below:
        // 65 for off, 66 for on. The flash and blink switches rely on the same rule.
        cfg.set_MIDITHRU(cfg.MIDITHRU() ? 0 : 1);
        sv.settings_changed();
        c_.status.show_thru(cfg.MIDITHRU());
        show_info(INFO_THRU_OFF + cfg.MIDITHRU());
        return true;
    case ALT_P:
        if (idle()) {
            song::SongState& st = c_.song.state;
            st.punch_on = !st.punch_on;
            c_.status.show_punch(st.punch_on);
            show_info(INFO_PUNCH_OFF + (st.punch_on ? 1 : 0));
            ui.redraw = std::max(ui.redraw, REDRAW_PARTS);
        }
        return true;
    case ALT_F:
        cfg.set_MIDIFLASH(cfg.MIDIFLASH() ? 0 : 1);
        sv.settings_changed();
        show_info(INFO_FLASH_OFF + cfg.MIDIFLASH());
        return true;
    case ALT_B:
        cfg.set_METROBLINK(cfg.METROBLINK() ? 0 : 1);
        sv.settings_changed();
        show_info(INFO_BLINK_OFF + cfg.METROBLINK());
        return true;
    case ALT_A: zap_prompt(); return true;
    case ALT_L:
        ui.show_loops = !ui.show_loops;
        ui.redraw = std::max(ui.redraw, REDRAW_PARTS);
        return true;
    default: return false;
    }
}

// Cycles off, speaker (1), MIDI (3), off. A stored value other than 1 or 3 counts as off and leads
// to 1. Leaving the speaker mode also calls speaker_off.
void Dispatcher::metronome_key() {
    auto& cfg = c_.config;
    const std::uint8_t old = cfg.METRONOME();
    std::uint8_t mode = 0;
    if (old == 1) {
        mode = 3;
        c_.services.speaker_off();
    } else if (old != 3) {
        mode = 1;
    }
    cfg.set_METRONOME(mode);
    c_.services.settings_changed();
    const char* text = mode == 1 ? "PC SPEAKER metronome on" : mode == 3 ? "MIDI metronome on" : "metronome off";
    c_.messages.show_message(text, MESSAGE_UNTIL_KEY, cfg.A_MSINFO());
    c_.status.show_metronome(mode);
}

// Steps through the kinds of one time mode before moving to the next mode, with kind 0 first.
// Chrono has no kinds, so a single press there wraps to beats. The field is blanked first, so a
// shorter text leaves no remains of the old one.
void Dispatcher::next_time_display() {
    UiState& ui = c_.ui;
    c_.screen.repeat_char_at(' ', TIME_FIELD_WIDTH, TIME_FIELD_COLUMN, STATUS_ROW);
    if (ui.time_mode == TIME_CHRONO) {
        ui.time_mode = TIME_BEATS;
        ui.time_kind = 0;
    } else if (++ui.time_kind > TIME_KIND_REMAINING) {
        ui.time_kind = 0;
        ++ui.time_mode;
    }
}

void Dispatcher::time_display_menu() {
    UiState& ui = c_.ui;
    c_.menus.show_menu("Time display: $beat $meas $zoomnum - $time $chrono", MESSAGE_LINE);
    KeyCode k = c_.keyboard.wait_key();
    // A letter's position is the value stored in time_mode, 'b' giving 0 and 'c' 4, so the order
    // must match the TIME_ constants.
    static constexpr char MODES[] = "bmztc";
    for (int m = 0; m < 5; ++m)
        if (k == MODES[m]) ui.time_mode = m;
    // Tests the mode now in force, not the key: an unknown first key keeps the old mode and still
    // opens the second menu unless that mode is chrono. There, any key but 't' or 'r' selects the
    // position.
    if (ui.time_mode != TIME_CHRONO) {
        c_.menus.show_menu("Time display: $total $remain", MESSAGE_LINE);
        k = c_.keyboard.wait_key();
        ui.time_kind = k == 't' ? TIME_KIND_LENGTH : k == 'r' ? TIME_KIND_REMAINING : TIME_KIND_POSITION;
    }
    c_.screen.repeat_char_at(' ', TIME_FIELD_WIDTH, TIME_FIELD_COLUMN, STATUS_ROW);
    c_.messages.clear_message();
}

void Dispatcher::tempo_key() {
    // During a pass tempo_mode takes over the keyboard until it is left, and it does not write
    // initial_tempo; only the idle prompt below does.
    if (!idle()) {
        tempo_mode();
        return;
    }
    song::SongState& st = c_.song.state;
    int tempo = st.initial_tempo;
    if (answered(c_.prompts.edit_number("Initial tempo=", tempo, song::TEMPO_MIN, song::TEMPO_MAX, NO_KEY, 3))) {
        st.initial_tempo = tempo;
        c_.services.hand_tempo(tempo);
        // Set here as well, so the current tempo agrees with the new initial tempo and tempo_mode
        // starts from it.
        st.current_tempo.store(tempo, std::memory_order_relaxed);
        c_.status.show_tempo(tempo);
    }
}

void Dispatcher::signature_prompt() {
    song::SongState& st = c_.song.state;
    int n = st.beats_per_measure;
    if (!answered(c_.prompts.edit_number("Signature (nn/04)=", n, 1, 48, NO_KEY, 3))) return;
    st.beats_per_measure = n;
    c_.services.settings_changed();
    c_.status.show_signature(n);
    c_.ui.redraw = REDRAW_ALL;
    // Replaces the flags, dropping any zoom, so the grid shows measures of the new length.
    // apply_grid must come after this.
    c_.ui.grid_flags = GRID_MEASURES;
    apply_grid(c_);
}

void Dispatcher::unzoom_prompt() {
    song::SongState& st = c_.song.state;
    int n = st.unzoom;
    if (!answered(c_.prompts.edit_number("Unzoom (beats/unit)=", n, 1, 48, NO_KEY, 3))) return;
    st.unzoom = n;
    c_.ui.redraw = REDRAW_ALL;
    // Clears both zoom and measures, leaving the unit to the count just entered.
    c_.ui.grid_flags = 0;
    apply_grid(c_);
}

// The two prompts are independent: Esc at the first keeps the record countdown but still asks for
// the playback one. The confirming message appears only when both were answered.
void Dispatcher::countdown_prompt() {
    auto& cfg = c_.config;
    int rec = std::clamp<int>(cfg.record_countdown(), 0, 1000);
    int play = std::clamp<int>(cfg.play_countdown(), 0, 1000);
    int r1 = c_.prompts.edit_number("Record countdown=", rec, 0, 1000, NO_KEY, 3);
    if (answered(r1)) cfg.set_record_countdown(static_cast<std::int16_t>(rec));
    int r2 = c_.prompts.edit_number("Playback countdown=", play, 0, 1000, NO_KEY, 3);
    if (answered(r2)) cfg.set_play_countdown(static_cast<std::int16_t>(play));
    c_.services.settings_changed();
    if (answered(r1) && answered(r2)) show_info(INFO_COUNTDOWNS);
}

// ZAP holds a note and an off flag in one byte. Entering -1 adds the flag and keeps the note, so
// after 60 is switched off the next prompt offers 60 again, provided ZAP_OFF lies outside
// ZAP_NOTE_MASK. Entering a note replaces the whole byte. Here an emptied field changes nothing,
// as only NUMBER_STORED is accepted.
void Dispatcher::zap_prompt() {
    auto& cfg = c_.config;
    int note = cfg.ZAP() & shared::config::ZAP_NOTE_MASK;
    if (c_.prompts.edit_number("Zap note (0..127,-1:off)=", note, -1, 127, NO_KEY, 3) != NUMBER_STORED) return;
    if (note < 0) {
        cfg.set_ZAP(static_cast<std::uint8_t>(cfg.ZAP() | shared::config::ZAP_OFF));
        show_info(INFO_KEYSTART_OFF);
    } else {
        cfg.set_ZAP(static_cast<std::uint8_t>(note));
        show_info(INFO_KEYSTART_ON);
    }
    c_.services.settings_changed();
}

}  // namespace seq::ui
