#pragma once
// The FM instrument editor's state and commands: a bank of 131 instruments,
// the current instrument and parameter, and the test sound.
//
// The editor works on the FM driver's own bank, so every change is heard at
// once: after a change of value or instrument it reloads the instrument on the
// test channel (channel 1 for programs 0..127; channel 10, through the rhythm
// section, for the drum records 128..130), and a note held by SPACE or the PC
// keyboard restarts with the new sound. MIDI input plays on the test channel
// and is echoed, rechannelled, on the thru channel.
//
// Everything runs on the program's one thread: keys, MIDI bytes taken from the
// port's ring, and the driver calls they make. Drawing is editor_view's.

#include <cstdint>
#include <functional>
#include <string>

#include "fmedit/midi_input.h"
#include "fmedit/parameters.h"
#include "shared/fm/fm_driver.h"
#include "shared/screen/key_codes.h"

namespace fmedit {

inline constexpr int LIST_ROWS = 40;
inline constexpr int NO_NOTE = -1;
inline constexpr int NO_VOLUME = -1;
inline constexpr int FIRST_TEST_VOLUME = 100;  // where the test volume starts when first changed
inline constexpr int MELODIC_CHANNEL = 0;      // channel 1
inline constexpr int DRUM_CHANNEL = 9;         // channel 10

enum class EditorMode {
    edit,
    prompt,     // "Value=" takes the keys
    help,       // the key help shows until a key is pressed
    quit_asked, // a second Alt+X quits
};

enum class MessageKind { none, info, error, question };

enum class KeyOutcome { handled, quit };

// Bytes for the MIDI output (the thru channel's echo).
using MidiOut = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

struct EditorFiles {
    std::string input;   // empty: none
    std::string output;  // F2 writes here
};

class Editor {
public:
    // keyboard: the KEYBOARD setting, octave up, octave down, 13 semitones.
    Editor(shared::fm::FmDriver& fm, EditorFiles files, std::string keyboard, MidiOut midi_out);

    // The first reload, once the driver is initialised.
    void start();

    // A message from outside the editor's keys (a device that failed), shown
    // on the message line until the next key.
    void report(MessageKind kind, std::string text) { show(kind, std::move(text)); }

    KeyOutcome handle_key(shared::screen::KeyCode key);
    void handle_midi_byte(std::uint8_t byte);

    // --- what the screen shows ---
    const shared::fm::FmBank& bank() const { return fm_.bank(); }
    int instrument() const { return instrument_; }
    int first_shown() const { return first_shown_; }  // may be below 0: blank rows
    int parameter() const { return parameter_; }
    int value(int parameter) const { return values_[parameter]; }
    int default_note() const { return default_note_; }
    int held_note() const { return held_note_; }
    int octave() const { return octave_; }
    int test_volume() const { return test_volume_; }     // NO_VOLUME: none
    int test_channel() const { return test_channel_; }   // 0..15
    int thru_channel() const { return thru_channel_; }   // 0: off, else 1..16
    bool changed() const { return changed_; }
    EditorMode mode() const { return mode_; }
    const std::string& prompt_text() const { return prompt_; }
    MessageKind message_kind() const { return message_kind_; }
    const std::string& message() const { return message_; }
    const EditorFiles& files() const { return files_; }

private:
    void move_instrument(int instrument);
    void move_parameter(int parameter) { parameter_ = parameter; }
    void change_value(int value);
    void reload();
    void place_window();
    void toggle_default_note();
    void play_key_note(int note);
    void stop_held_note();
    void change_test_volume(int delta);
    void save();
    void show(MessageKind kind, std::string text);
    bool handle_keyboard_setting(shared::screen::KeyCode key);
    KeyOutcome handle_edit_key(shared::screen::KeyCode key);
    void handle_prompt_key(shared::screen::KeyCode key);
    void play_message(const MidiInputMessage& m);
    void echo(const MidiInputMessage& m);

    shared::fm::FmDriver& fm_;
    EditorFiles files_;
    std::string keyboard_;
    MidiOut midi_out_;
    MidiInputParser midi_in_;

    int instrument_ = 0;
    int first_shown_ = 0;
    int parameter_ = 0;
    shared::fm::FmParameters values_{};
    int default_note_ = 64;
    int held_note_ = NO_NOTE;
    int octave_ = 5;
    int test_volume_ = NO_VOLUME;
    int test_channel_ = MELODIC_CHANNEL;
    int thru_channel_ = 0;
    bool changed_ = false;

    EditorMode mode_ = EditorMode::edit;
    std::string prompt_;
    MessageKind message_kind_ = MessageKind::none;
    std::string message_;
};

}  // namespace fmedit
