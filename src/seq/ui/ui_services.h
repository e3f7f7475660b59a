#pragma once
// UiServices: what the views and the dispatcher ask of the rest of the
// program — the engine, the card, the MIDI port, the clock, the recording
// pass — and the commands of other subsystems that their keys start.
//
// The program frame derives from it and wires each hook to its owner (see
// EngineServices for the engine's share). Every hook has a harmless default,
// so tests override only what they observe, and a command whose subsystem is
// not built yet shows nothing and does nothing.
//
// The hooks are called from the command context (keys) or the display
// context (the display_ group); both are the foreground.

#include <cstddef>
#include <cstdint>
#include <span>

#include "seq/files/sysex_transfer.h"
#include <ctime>
#include <string>

#include "seq/ui/notes_text.h"

#include "seq/edit/random.h"
#include "shared/screen/key_codes.h"

namespace seq::ui {

// The take of a record pass, as the Global view marks it.
struct RecordWindow {
    int track = -1;            // the recording track, -1 when no record pass runs
    std::int32_t start = 0;    // record start beat
    std::int32_t end = 9999;   // punch-out beat (with punch on)
};

// The initial values of a track's instrument (the Var view's columns).
enum class InitialSetting { patch, volume, balance, bank };

// Program, volume and pan values received from MIDI input since last asked; -1 none.
struct LearnedValues {
    int program = -1;
    int volume = -1;
    int balance = -1;
};

class UiServices {
public:
    virtual ~UiServices() = default;

    // --- the engine: the foreground's requests ---
    // Hands a tempo to the running engine and waits until it took it or the
    // pass ended; outside a pass it only becomes the current tempo.
    virtual void hand_tempo(int tempo) { (void)tempo; }
    // During a pass: the PlayList entry of `slot` takes `track_flags` (with
    // `silence`, what it left sounding is released first). The slot itself is
    // not touched: a solo mutes entries whose slots stay unmuted. Does nothing
    // outside a pass. EngineServices shows the engine's side.
    virtual void set_entry_flags(int slot, std::uint8_t track_flags, bool silence) {
        (void)slot, (void)track_flags, (void)silence;
    }
    // The switches of the ConfigBlock that the engine reads (METRONOME,
    // MIDITHRU, SYNCHRO, ZAP, METROBLINK, MIDIFLASH, COUNTDOWN) changed.
    virtual void settings_changed() {}
    virtual void speaker_off() {}
    virtual void chase(int beat) { (void)beat; }
    virtual void panic(int track) { (void)track; }
    virtual void send_all_initial_settings() {}
    // The track settings (Var view). An initial value (128, or -1 for the
    // bank: none) goes to `slot` and every track sharing its port and fixed
    // channel, during a pass to their entries too; with `send` also to the
    // instrument at once.
    virtual void apply_initial_setting(InitialSetting kind, int value, int slot, bool send) {
        (void)kind, (void)value, (void)slot, (void)send;
    }
    virtual void send_initial_settings(int slot) { (void)slot; }
    // Releases what the track left sounding on its instrument (its thru
    // notes; an FM track's channel).
    virtual void silence_track(int slot) { (void)slot; }
    // During a pass: the entry of `slot` takes the slot's playback settings
    // (with `silence`, what it left sounding is released first); returns once
    // the engine took them or the pass ended. Nothing outside a pass.
    virtual void update_entry(int slot, bool silence) { (void)slot, (void)silence; }
    // Takes (clears) what the MIDI keyboard sent.
    virtual LearnedValues take_learned_values() { return {}; }
    // Returns the new state: true for "on".
    virtual bool toggle_local_control() { return false; }
    // Resets the FM voices and restarts the MIDI port; false when that failed.
    virtual bool reinit_card() { return true; }

    // --- the display's sources (display context) ---
    virtual bool midi_overflowed() { return false; }
    // Restarts the MIDI port after an overflow; false when that failed.
    virtual bool reset_midi_port() { return true; }
    // True once for every stretch of MIDI input since the last call.
    virtual bool take_midi_input() { return false; }
    // The elapsed-time counter, 10 us units.
    virtual std::uint32_t elapsed() { return 0; }
    // The metronome blink request: 0 none, 1 show, 3 hide (taken once).
    virtual int take_blink() { return 0; }
    // The chronometer reading in 10 us units.
    virtual std::int64_t chrono() { return 0; }
    // Cells still free in the recording buffer during a record pass, else -1.
    virtual long recording_cells_free() { return -1; }
    virtual RecordWindow record_window() { return {}; }
    // The date and time shown to the user (the notes' Ctrl+F2).
    virtual DateTime now();
    // The help file the Help view shows, as named (KOLMHELP or "KOL.HLP").
    virtual std::string help_file() { return "KOL.HLP"; }
    // Keyboard macro state on the status line (the macro layer draws it).
    virtual void show_macro_state() {}

    // --- the Note and Event views ---
    // Sounds a note for `duration` idle ticks (about 364 a second) on the
    // track's port (0 MIDI, 1 FM), channel 0..15; the echo of the Note view.
    virtual void preview_note(int port, int channel, int key, int velocity, int release, std::uint32_t duration) {
        (void)port, (void)channel, (void)key, (void)velocity, (void)release, (void)duration;
    }
    // The next note played on the MIDI keyboard (step entry); false when none.
    virtual bool take_played_note(int& key, int& velocity) { (void)key, (void)velocity; return false; }
    // Forgets the notes played so far.
    virtual void drain_played_notes() {}
    // The learn latches: the last program, volume (controller 7) and balance
    // (controller 10) received, each taken once; -1 when none came.
    virtual int take_program_latch() { return -1; }
    virtual int take_volume_latch() { return -1; }
    virtual int take_balance_latch() { return -1; }
    // The random generator of the editing commands (the program's one
    // instance; tests get a generator of their own seeded with 1).
    virtual edit::Random& random() { return random_; }
    // Sends one channel message at once (through the running task) to a port.
    virtual void send_event(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        (void)port, (void)status, (void)data1, (void)data2;
    }
    // --- the file commands and the sysex librarian ---
    // Raw bytes to the MIDI output, whole and in order (a sysex dump); waits
    // for the device.
    virtual void send_sysex(const std::uint8_t* bytes, std::size_t count) { (void)bytes, (void)count; }
    // Arms the input's sysex capture on a buffer (null: disarms it) and tells
    // what it holds.
    virtual void arm_sysex_capture(std::uint8_t* destination, std::size_t limit) { (void)destination, (void)limit; }
    virtual files::CaptureState sysex_capture() { return {}; }
    // The instruments of a CMF image into the FM bank in use: their number,
    // or -1 for a bank that ends before its music block.
    virtual int load_fm_bank(std::span<const std::uint8_t> cmf) { (void)cmf; return -1; }
    // The song in memory now is what its file holds (loaded, saved, cleared):
    // a rescue file is written only for changes after this.
    virtual void song_stored() {}

    // --- commands of other subsystems, started by keys ---
    // Each shows its own messages. `key` is the key that started it.
    // The Manip menus, opened with m in the Block menu.
    virtual void manip_menu() {}
    virtual void clear_macros() {}
    // The Sysex view draws itself.
    virtual void draw_other_view(int view, int redraw) { (void)view, (void)redraw; }

private:
    edit::Random random_;
};

// A moment as the notes show it, in local time.
DateTime date_time_of(std::time_t t);

}  // namespace seq::ui
