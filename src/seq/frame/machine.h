#pragma once
// The machine: everything between start-up and exit that touches the screen,
// the card, the clock and the FM voices, the songs named on the command line
// and the main loop. It hands back once the machine is as it was found.
//
//   run_machine:  open_devices  (terminal, KOLMMIDI, KOLMAUDIO/KOLMOPL)
//                 Machine       (port, FM driver, engine, clock, UI pieces)
//                 bring_up      screen, display context, port, clock, FM, songs,
//                               status line, local control
//                 main_loop     keys, dispatch, passes (main_loop.cpp, pass.cpp)
//                 shut_down     notes off, port, clock, KOLMSAVE, terminal,
//                               start directory, the closing words
//
// One Machine exists while kol runs. Its members are built in declaration
// order; the few that point at later members (the clock services, the hooks)
// only keep the reference until the clock exists.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/output_controls.h"
#include "platform/clock/timer.h"
#include "platform/midi/midi_device.h"
#include "platform/term/term_session.h"
#include "seq/clock/clock_control.h"
#include "seq/clock/clock_wiring.h"
#include "seq/clock/context_switch.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/engine/realtime.h"
#include "seq/frame/bell_speaker.h"
#include "seq/frame/machine_services.h"
#include "seq/frame/main_loop.h"
#include "seq/frame/pass_plan.h"
#include "seq/frame/pass_state.h"
#include "seq/history/song_history.h"
#include "seq/ui/ui.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/blaster_settings.h"
#include "shared/midi/midi_port.h"
#include "shared/screen/screen.h"

namespace seq::frame {

struct Startup;

// What run_machine opens before the machine is built. Tests give their own
// (a manual timer, a log device, a recording chip).
struct Devices {
    std::unique_ptr<shared::screen::Screen> screen;
    std::unique_ptr<platform::term::TermSession> term;
    std::unique_ptr<platform::midi::MidiDevice> midi;  // null: none opened
    std::unique_ptr<platform::audio::AudioSystem> audio;  // null: -x
    std::unique_ptr<platform::clock::Timer> timer;
    std::string midi_error;                // why KOLMMIDI's device did not open
    std::vector<std::string> audio_errors;  // KOLMAUDIO/KOLMOPL values refused, outputs that did not open
    bool midi_chosen = false;               // KOLMMIDI named a device
    std::string save_path;                  // KOLMSAVE, absolute; empty: none
};

// Opens what the environment chooses. False (with `error`) when the terminal
// or the key script cannot be set up.
bool open_devices(const Startup& s, Devices& d, std::string& error);

// The tick-routine hooks of the frame: the busy indicator at 18.2 Hz.
class FrameHooks final : public clock::ClockHooks {
public:
    explicit FrameHooks(ui::MessageLine& messages) : messages_(messages) {}
    void busy_step() override { messages_.busy_step(); }

private:
    ui::MessageLine& messages_;
};

class Machine {
public:
    Machine(Startup& s, Devices& d);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    void bring_up();
    // bring_up's steps, in order (bring_up.cpp).
    struct CardState {
        shared::midi::CardSettings settings;
        shared::midi::CardProbe probe;
        shared::midi::CardDecision decision;
    };
    CardState detect_card();
    void start_display();
    int start_midi_port(const CardState& card);  // the numbered error to say last, or 0
    void speaker_metronome();
    void start_clock();
    void start_fm(const shared::midi::CardSettings& card);
    void load_songs_given();
    void show_status_line();
    void say_start_notices(const CardState& card, int device_error);
    void main_loop();
    void shut_down();

    // The way out on SIGHUP, SIGTERM or SIGINT, from the command context: notes off,
    // rescue file, KOLMSAVE, terminal restored; then the signal's own ending.
    [[noreturn]] void end_by_signal(int signal);

    // --- what the loops share ---
    // One round of the display context, then the screen shown; also where a
    // pending SIGHUP/SIGTERM/SIGINT is taken.
    void yield_to_display();
    // Waits for a key up to one display interval (no spinning); returns at
    // once when a key is there.
    void pause_for_key();
    shared::screen::KeyCode read_key_now();
    void report_device_failures();
    void dispatch(shared::screen::KeyCode key);
    // Alt+Backspace and Alt+Y: the song as it was before the latest step, or after it.
    void undo_or_redo(bool undo);
    // The text of the message line, as the user reads it.
    std::string message_text();

    // The next key of a round without blocking longer than the display
    // interval; NO_MORE_KEYS once input has ended. Alt+X is kept.
    shared::screen::KeyCode next_key(shared::screen::KeyCode last);
    bool ask_exit();
    // A question on the message line (ask_key writes where the cursor is).
    shared::screen::KeyCode ask_on_message_line(const char* question);

    // The pass (pass.cpp): plans, prepares and runs it; returns the key that
    // ended it. Its steps, in order:
    shared::screen::KeyCode start_pass(shared::screen::KeyCode key);
    PassRequest pass_request(shared::screen::KeyCode key) const;
    void enter_pass(const PassPlan& plan);  // mode, start, from the top the initial settings
    // The recording buffer and checks: the mode that runs.
    int check_pass(const PassPlan& plan, const song::PoolBuffer& buffer);
    void prepare_pass(const PassPlan& plan, const song::PoolBuffer& buffer);  // PlayList, recorder
    shared::screen::KeyCode ask_record_start(int mode);  // the record prompt
    shared::screen::KeyCode play_and_keep_take(int mode);
    void keep_take(int cells);  // the window closed at the stop, the take merged
    void leave_pass();          // idle again, the buffer given back
    struct PassResult {
        int cells = 0;
        shared::screen::KeyCode last_key = shared::screen::NO_KEY;
    };
    PassResult run_pass();
    // run_pass's steps, in order:
    void send_pass_start();
    void await_external_start();
    void start_engine();
    shared::screen::KeyCode pass_loop(int synchro);
    void follow_current_track();
    void show_recording(int mode, std::int32_t beat, bool& shown);
    void drop_in(std::int32_t beat);
    bool pass_ends(shared::screen::KeyCode key, int synchro);
    void send_pass_stop();
    int close_and_ask_keep();

    // Notes off on every synth: MIDI channels and FM voices.
    void silence_all();
    // KOLMSAVE: the song in memory written where the variable says.
    void write_save_file();
    // On standard error once the terminal is back: why a device the
    // environment named did not open (the message line only says that it
    // failed), and the terminal settings that were refused.
    void print_environment_notes();

    Startup& s;
    Devices& d;
    shared::screen::Screen& screen;
    song::Song& song;

    // Devices behind the engine.
    platform::audio::NullChip null_chip;
    platform::audio::OutputControls x_controls;  // -x: the mixer goes nowhere
    shared::midi::MidiPort port;
    shared::fm::FmDriver fm;
    BellSpeaker bell;  // the speaker without sound
    engine::DeviceOutput output;
    engine::PortInput input;
    engine::ClockServices clock_services;
    engine::Realtime rt;

    // The user interface, wired as the UI tests wire it.
    MachineServices services;
    ui::Ui ui;
    history::SongHistory history;
    int dispatch_depth = 0;

    // Clock and contexts.
    FrameHooks frame_hooks;
    clock::SimulationHooks simulation_hooks;
    engine::EngineHooks engine_hooks;
    clock::Clock clock;
    clock::Contexts contexts;
    std::atomic<bool> display_running{false};

    PassState pass;
    bool card_present = false;
    bool awaiting_answer = false;  // the record or keep question waits, no pass runs
    int last_track = -1;       // the current track of the previous round
    bool shut = false;
    // The song as loaded (its native image): a rescue file is written only
    // when the song in memory differs from it and from its file.
    std::vector<std::uint8_t> baseline;
};

// Runs the machine; false when the terminal or a key script cannot be opened
// (nothing was touched then, and the program fails).
bool run_machine(Startup& s);

}  // namespace seq::frame
