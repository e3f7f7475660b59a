/*
 * Turns key presses into edits of the driver's instrument bank and into notes on a test channel,
 * and plays and echoes incoming MIDI bytes. A key goes through the current mode first, then the
 * command switch, then the keyboard setting. Edits change an unpacked copy of the current record,
 * which is packed back into the bank before the driver is told to load it. The test channel, test
 * volume and held note are shared by keys and MIDI input, so sounding notes must be stopped before
 * the channel changes.
 */
#include "fmedit/editor.h"

#include <algorithm>
#include <cctype>

#include "shared/fm/bank_cmf.h"

namespace fmedit {
namespace {

namespace key = shared::screen::key;
using shared::screen::KeyCode;

constexpr KeyCode F2 = key::F1 + 1;
constexpr KeyCode F3 = key::F1 + 2;
constexpr KeyCode F4 = key::F1 + 3;
constexpr KeyCode F9 = key::F1 + 8;
constexpr KeyCode CTRL_F3 = key::CTRL_F1 + 2;
constexpr KeyCode CTRL_F4 = key::CTRL_F1 + 3;
constexpr KeyCode ALT_X = 301;
// Four digits and a sign keep the typed number, at most 9999 either way, within what std::stoi can
// return.
constexpr int PROMPT_DIGITS = 4;

constexpr std::uint8_t NOTE_OFF = 0x80;
constexpr std::uint8_t NOTE_ON = 0x90;
constexpr std::uint8_t CONTROL = 0xB0;
constexpr std::uint8_t PROGRAM = 0xC0;
constexpr std::uint8_t VOLUME_CONTROLLER = 7;
constexpr std::uint8_t RHYTHM_PROGRAM = 127;  // program 127 on channel 10: the rhythm section on

// The low four bits of kind must be clear: CONTROL on channel 9 gives 0xB9.
std::uint8_t on_channel(std::uint8_t kind, int channel) { return static_cast<std::uint8_t>(kind | channel); }
std::uint8_t data(int v) { return static_cast<std::uint8_t>(v & 0x7F); }

}  // namespace

Editor::Editor(shared::fm::FmDriver& fm, EditorFiles files, std::string keyboard, MidiOut midi_out)
    : fm_(fm), files_(std::move(files)), keyboard_(std::move(keyboard)), midi_out_(std::move(midi_out)) {
    // Only reads the bank; nothing is sent to the driver until start().
    values_ = shared::fm::record_unpack(fm_.bank()[instrument_]);
}

void Editor::start() { reload(); }

// --- keys ----------------------------------------------------------------------

KeyOutcome Editor::handle_key(KeyCode key) {
    switch (mode_) {
    case EditorMode::help:
        mode_ = EditorMode::edit;  // the key that closes the help does nothing else
        return KeyOutcome::handled;
    case EditorMode::prompt:
        handle_prompt_key(key);
        return KeyOutcome::handled;
    case EditorMode::quit_asked:
        if (key == ALT_X) return KeyOutcome::quit;
        // Leaves the switch instead of returning, so the key that cancels quitting also does its
        // normal work.
        mode_ = EditorMode::edit;
        break;
    case EditorMode::edit:
        break;
    }
    // Cleared before the command runs, so a message the command itself shows stays up until the
    // next key.
    show(MessageKind::none, {});
    return handle_edit_key(key);
}

KeyOutcome Editor::handle_edit_key(KeyCode key) {
    const int p = parameter_;
    switch (key) {
    // Single steps wrap round the ends, while the steps of ten below stop at them.
    case key::UP: move_instrument(instrument_ == 0 ? LAST_INSTRUMENT : instrument_ - 1); break;
    case key::DOWN: move_instrument(instrument_ == LAST_INSTRUMENT ? 0 : instrument_ + 1); break;
    case key::PGUP: move_instrument(std::max(0, instrument_ - 10)); break;
    case key::PGDOWN: move_instrument(std::min(LAST_INSTRUMENT, instrument_ + 10)); break;
    case key::CTRL_HOME: move_instrument(0); break;
    case key::CTRL_END: move_instrument(LAST_INSTRUMENT); break;
    case key::LEFT: move_parameter(p == 0 ? LAST_PARAMETER : p - 1); break;
    case key::RIGHT: move_parameter(p == LAST_PARAMETER ? 0 : p + 1); break;
    case key::HOME: move_parameter(0); break;
    case key::END: move_parameter(LAST_PARAMETER); break;
    // Steps of five wrap and keep their distance: from parameter 2 this lands on PARAMETERS - 3.
    case key::CTRL_LEFT: move_parameter(p - 5 < 0 ? p - 5 + PARAMETERS : p - 5); break;
    case key::CTRL_RIGHT: move_parameter(p + 5 > LAST_PARAMETER ? p + 5 - PARAMETERS : p + 5); break;
    case key::F5: change_value(values_[p] - 1); break;
    case key::F6: change_value(values_[p] + 1); break;
    case key::F7: change_value(values_[p] - 4); break;
    case key::F8: change_value(values_[p] + 4); break;
    case key::ENTER:
        mode_ = EditorMode::prompt;
        prompt_.clear();
        break;
    case ' ': toggle_default_note(); break;
    // Changes only the next note to be played; a sounding note keeps its own number in held_note_,
    // so its Note Off still matches.
    case F3: default_note_ = std::max(0, default_note_ - 1); break;
    case F4: default_note_ = std::min(127, default_note_ + 1); break;
    case CTRL_F3:
        // Moves a whole octave or not at all: 12 goes to 0, but 11 stays. Upwards, 115 goes to 127
        // and 116 stays.
        if (default_note_ > 11) default_note_ -= 12;
        break;
    case CTRL_F4:
        if (default_note_ < 116) default_note_ += 12;
        break;
    case key::CTRL_UP: change_test_volume(+1); break;
    case key::CTRL_DOWN: change_test_volume(-1); break;
    case key::CTRL_PGUP: change_test_volume(+10); break;
    case key::CTRL_PGDOWN: change_test_volume(-10); break;
    // Cycles through 0 to 16, where 0 is off, so channel 16 is followed by off.
    case F9: thru_channel_ = (thru_channel_ + 1) % 17; break;
    case key::F10:
        fm_.all_off();
        // The driver has just been silenced, so the note is forgotten without a Note Off, and a
        // later reload won't restart it.
        held_note_ = NO_NOTE;
        break;
    case key::F1: mode_ = EditorMode::help; break;
    case F2: save(); break;
    case ALT_X:
        mode_ = EditorMode::quit_asked;
        show(MessageKind::question, changed_ ? "Instruments changed and file not saved... Press aX again to confirm."
                                             : "Press aX again to confirm.");
        break;
    default:
        // Digits open the prompt with themselves as its first character, so in edit mode they
        // never reach the keyboard setting.
        if (key >= '0' && key <= '9') {
            mode_ = EditorMode::prompt;
            prompt_ = std::string(1, static_cast<char>(key));
        } else {
            handle_keyboard_setting(key);
        }
        break;
    }
    return KeyOutcome::handled;
}

void Editor::handle_prompt_key(KeyCode key) {
    if (key == key::ESC || key == shared::screen::NO_MORE_KEYS) {
        mode_ = EditorMode::edit;
        return;
    }
    if (key == key::ENTER) {
        mode_ = EditorMode::edit;
        // An empty prompt or a lone minus has no digit and would make std::stoi throw; such a
        // prompt closes without a change.
        const bool digits = std::any_of(prompt_.begin(), prompt_.end(), [](char c) { return std::isdigit(c); });
        if (digits) change_value(std::stoi(prompt_));
        return;
    }
    if (key == key::BACKSP) {
        if (!prompt_.empty()) prompt_.pop_back();
    } else if (key >= '0' && key <= '9') {
        // The minus sign doesn't count towards the limit: "-12" holds two digits and takes two
        // more.
        const std::size_t digits = prompt_.size() - (!prompt_.empty() && prompt_[0] == '-');
        if (digits < PROMPT_DIGITS) prompt_ += static_cast<char>(key);
    } else if (key == '-' && prompt_.empty()) {
        prompt_.push_back('-');
    }
}

bool Editor::handle_keyboard_setting(KeyCode key) {
    // Larger codes would be cut down by the cast to char and could match a wrong character: 301
    // would become 45, a '-'.
    if (key <= 0 || key > 255) return false;
    const std::size_t at = keyboard_.find(static_cast<char>(key));
    if (at == std::string::npos) return false;
    if (at == 0 || at == 1) {
        octave_ = at == 0 ? std::min(11, octave_ + 1) : std::max(0, octave_ - 1);
        // Octave 11 starts at 132: the default note stays a MIDI note.
        default_note_ = std::min(127, octave_ * 12);
    } else {
        // Position 2 is the octave's first semitone: in octave 5 it plays 60, and position 14
        // plays 72. Notes past 127 are clamped by play_key_note.
        play_key_note(octave_ * 12 + static_cast<int>(at) - 2);
    }
    return true;
}

// --- changes ---------------------------------------------------------------------

void Editor::move_instrument(int instrument) {
    if (instrument == instrument_) return;
    // Everything up to the volume reset must go to the old test channel, because reload() may
    // switch between the melodic and drum channels.
    stop_held_note();
    // Also ends notes begun by MIDI input, which held_note_ doesn't track.
    fm_.all_notes_off_channel(test_channel_);
    if (test_volume_ != NO_VOLUME) {
        // The local volume is forgotten: the channel plays at full volume again.
        test_volume_ = NO_VOLUME;
        fm_.fm_message(on_channel(CONTROL, test_channel_), VOLUME_CONTROLLER, 127, true);
    }
    instrument_ = instrument;
    values_ = shared::fm::record_unpack(fm_.bank()[instrument_]);
    place_window();
    reload();
}

void Editor::place_window() {
    // Scrolls only when the instrument leaves the window, then puts it 20 rows down: instrument 40
    // gives a first row of 20, instrument 5 gives -15.
    if (instrument_ < first_shown_ || instrument_ >= first_shown_ + LIST_ROWS) first_shown_ = instrument_ - LIST_ROWS / 2;
}

void Editor::change_value(int value) {
    // Clamped before the comparison, so a step against a limit neither marks the bank as changed
    // nor restarts the sound.
    value = clamp_parameter(parameter_, value);
    if (value == values_[parameter_]) return;
    values_[parameter_] = value;
    // The bank must hold the new record before reload() makes the driver load it.
    fm_.bank()[instrument_] = shared::fm::record_pack(values_);
    changed_ = true;
    reload();
}

void Editor::reload() {
    if (instrument_ >= shared::fm::FM_PROGRAMS) {
        // The drum records play through the rhythm section on channel 10; asking
        // for it while it is on reloads the drums.
        test_channel_ = DRUM_CHANNEL;
        fm_.fm_message(on_channel(PROGRAM, DRUM_CHANNEL), RHYTHM_PROGRAM, 0, true);
    } else {
        if (fm_.rhythm_mode()) fm_.rhythm_off();
        test_channel_ = MELODIC_CHANNEL;
        fm_.fm_message(on_channel(PROGRAM, MELODIC_CHANNEL), data(instrument_), 0, true);
    }
    // move_instrument() has already dropped the volume, so this mainly keeps it across a change of
    // value.
    if (test_volume_ != NO_VOLUME)
        fm_.fm_message(on_channel(CONTROL, test_channel_), VOLUME_CONTROLLER, data(test_volume_), true);
    // A held note starts again with the new sound, so the change is heard at once.
    if (held_note_ != NO_NOTE) {
        fm_.fm_message(on_channel(NOTE_OFF, test_channel_), data(held_note_), 0, true);
        fm_.fm_message(on_channel(NOTE_ON, test_channel_), data(held_note_), 127, true);
    }
}

void Editor::toggle_default_note() {
    // Also releases a note started from the PC keyboard, since both share held_note_.
    if (held_note_ != NO_NOTE) {
        stop_held_note();
        return;
    }
    held_note_ = default_note_;
    fm_.fm_message(on_channel(NOTE_ON, test_channel_), data(held_note_), 127, true);
}

void Editor::play_key_note(int note) {
    stop_held_note();
    note = std::clamp(note, 0, 127);
    default_note_ = note;
    held_note_ = note;
    fm_.fm_message(on_channel(NOTE_ON, test_channel_), data(note), 127, true);
}

void Editor::stop_held_note() {
    if (held_note_ == NO_NOTE) return;
    fm_.fm_message(on_channel(NOTE_OFF, test_channel_), data(held_note_), 0, true);
    held_note_ = NO_NOTE;
}

void Editor::change_test_volume(int delta) {
    // With no volume set, the first change counts from 100: +1 gives 101 and -10 gives 90.
    const int from = test_volume_ == NO_VOLUME ? FIRST_TEST_VOLUME : test_volume_;
    test_volume_ = std::clamp(from + delta, 0, 127);
    fm_.fm_message(on_channel(CONTROL, test_channel_), VOLUME_CONTROLLER, data(test_volume_), true);
}

void Editor::save() {
    // Mended: the bank goes to a temporary file renamed over the output, so a
    // failed save leaves the old file whole; the bank stays marked as changed
    // and the failure is said.
    const shared::fm::CmfResult r = shared::fm::cmf_write(files_.output, fm_.bank());
    if (!r.ok()) {
        std::string text = "Unable to save ";
        text.append(files_.output).append(": ").append(r.detail);
        show(MessageKind::error, std::move(text));
        return;
    }
    changed_ = false;
    std::string text = "Instruments saved in ";
    text.append(files_.output).append(".");
    show(MessageKind::info, std::move(text));
}

void Editor::show(MessageKind kind, std::string text) {
    message_kind_ = kind;
    message_ = std::move(text);
}

// --- MIDI input -------------------------------------------------------------------

void Editor::handle_midi_byte(std::uint8_t byte) {
    MidiInputMessage m;
    if (!midi_in_.feed(byte, m)) return;
    // Echoed before the playable test, so messages the editor doesn't play still reach the thru
    // channel.
    echo(m);
    if (m.playable()) play_message(m);
}

void Editor::echo(const MidiInputMessage& m) {
    if (thru_channel_ == 0 || !midi_out_) return;
    std::uint8_t bytes[3] = {m.bytes[0], m.bytes[1], m.bytes[2]};
    // Thru channels count from 1, the status byte from 0: 0x93 with thru channel 10 goes out as
    // 0x99. Messages without a channel pass unchanged.
    if (m.channel) bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0xF0) | (thru_channel_ - 1));
    midi_out_(bytes, static_cast<std::size_t>(m.length));
}

void Editor::play_message(const MidiInputMessage& m) {
    // The sender's channel is dropped, so input on any channel sounds the current instrument.
    const std::uint8_t kind = m.bytes[0] & 0xF0;
    fm_.fm_message(on_channel(kind, test_channel_), m.bytes[1], m.bytes[2], true);
    // A Note On with velocity 0 is a release in MIDI, so it leaves the default note alone.
    if (kind == NOTE_ON && m.bytes[2] != 0) default_note_ = m.bytes[1];
    // Remembered so that reload() sends the same volume again and the volume keys continue from
    // it.
    if (kind == CONTROL && m.bytes[1] == VOLUME_CONTROLLER) test_volume_ = m.bytes[2];
}

}  // namespace fmedit
