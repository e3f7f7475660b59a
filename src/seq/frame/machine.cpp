#include "seq/frame/machine.h"

#include "seq/frame/history_keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <chrono>

#include "seq/files/song_loader.h"
#include "seq/frame/rescue.h"
#include "platform/term/end_signals.h"
#include "shared/midi/blaster_settings.h"
#include "seq/frame/startup.h"
#include "seq/ui/message_tables.h"

namespace seq::frame {
namespace {

namespace fs = std::filesystem;
using shared::screen::KeyCode;
using shared::screen::NO_KEY;

// How long the command loop sleeps waiting for a key: the display's frame
// interval during a pass (the cursor follows the music), longer when idle.
constexpr int PASS_WAIT_MS = 16;
constexpr int IDLE_WAIT_MS = 40;

std::string absolute_from(const std::string& base, const std::string& path) {
    const fs::path p(path);
    return p.is_absolute() ? path : (fs::path(base) / p).lexically_normal().string();
}

platform::audio::OplChip& chip_of(Devices& d, platform::audio::NullChip& none) {
    return d.audio ? d.audio->chip() : static_cast<platform::audio::OplChip&>(none);
}

platform::audio::MixerPort& mixer_of(Devices& d, platform::audio::OutputControls& none) {
    return d.audio ? d.audio->mixer() : static_cast<platform::audio::MixerPort&>(none);
}

// The square wave in the sound while sound goes out; otherwise (no output
// opened, or -x, where the card is left alone but the PC's own speaker still
// clicks) the terminal bell.
platform::audio::Speaker* speaker_of(Devices& d, BellSpeaker& bell) {
    return d.audio && d.audio->sound() ? &d.audio->speaker() : static_cast<platform::audio::Speaker*>(&bell);
}

}  // namespace

bool open_devices(const Startup& s, Devices& d, std::string& error) {
    d.screen = std::make_unique<shared::screen::Screen>();
    platform::term::SessionOptions options;
    options.script_start = s.console_keys.script_position();
    options.quit_hint = "Alt+X then Y quits";
    d.term = platform::term::TermSession::open(d.screen.get(), s.env, options, error);
    if (!d.term) return false;
    if (!s.env.save_file.empty()) d.save_path = absolute_from(s.start_dir, s.env.save_file);
    d.timer = platform::clock::make_thread_timer();
    // -x: simulation, nothing of the card is opened.
    if (s.option_given('x')) {
        d.report.option_x = true;
        return true;
    }
    d.midi_chosen = shared::midi::midi_chosen_by(s.env.midi.c_str());
    d.devices_declined = s.env.midi == "none" && s.env.audio == "none";
    d.midi = platform::midi::open_midi_device(platform::midi::midi_spec_from_environment(s.env), d.midi_error);
    // "none" is no device: with nothing else open the program simulates.
    if (d.midi && d.midi->backend() == platform::midi::MidiBackend::none) d.midi.reset();
    d.audio = platform::audio::AudioSystem::from_environment(s.env);
    d.audio_errors = d.audio->errors();

    DeviceReport& r = d.report;
    r.midi_spec = s.env.midi;
    if (d.midi) r.midi = d.midi->describe();
    r.midi_error = d.midi_error;
    if (r.midi_spec.empty() && !d.midi && d.midi_error.empty()) r.midi_default_problem = platform::midi::default_midi_problem();
    r.audio_spec = s.env.audio;
    r.audio = d.audio->describe();
    r.audio_errors = d.audio_errors;
    return true;
}

Machine::Machine(Startup& st, Devices& dv)
    : s(st),
      d(dv),
      screen(*dv.screen),
      song(st.song),
      port(std::move(dv.midi)),
      fm(chip_of(dv, null_chip), &mixer_of(dv, x_controls)),
      bell(*dv.term),
      output(port, &fm, speaker_of(dv, bell)),
      input(port, st.song.state),
      clock_services(clock),
      rt(st.song, output, clock_services, input),
      services(*this),
      ui(st.song, st.config, *dv.screen, dv.term->keyboard(), services),
      frame_hooks(ui.messages),
      simulation_hooks(port, &frame_hooks),
      engine_hooks(rt, &simulation_hooks),
      clock(*dv.timer, st.song.state, engine_hooks) {
    // Every key wait hands over to the display; the key script's directives
    // reach the song, the MIDI input and the screen through these hooks.
    // The built-in synthesizer hears what goes to the MIDI output.
    if (d.audio) port.set_tap(d.audio->midi_tap());
    auto& kb = d.term->keyboard();
    ui.macros.attach();
    kb.set_wait_hook([this] { yield_to_display(); });
    kb.set_wait_interval_ms(IDLE_WAIT_MS);
    // Idle: no pass running and a key awaited, the record prompt included;
    // a sysex transfer that looks for Esc is busy.
    d.term->set_idle_hook([this] {
        return awaiting_answer || (song.state.pass_mode.load() == song::PASS_IDLE &&
                                   clock.mode() != clock::ClockMode::play && !ui.state.files.transferring);
    });
    d.term->set_save_hook([this](const std::string& path) { save_or_say(path); });
    d.term->set_midi_hook([this](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) port.inject(b);
    });
    d.term->set_before_snap_hook([this] { contexts.command_yield_to_display(); });
}

Machine::~Machine() {
    if (!shut) shut_down();
}

void Machine::yield_to_display() {
    if (const int sig = platform::term::pending_end_signal()) end_by_signal(sig);
    contexts.command_yield_to_display();
    d.term->present();
}

void Machine::pause_for_key() {
    auto& kb = d.term->keyboard();
    if (kb.key_available()) return;
    if (kb.input_ended()) {
        // Nothing will ever come: sleep the interval rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(PASS_WAIT_MS));
        return;
    }
    kb.set_wait_interval_ms(song.state.pass_mode.load(std::memory_order_relaxed) ? PASS_WAIT_MS : IDLE_WAIT_MS);
    kb.pause_for_key();
}

KeyCode Machine::read_key_now() { return d.term->keyboard().poll_key(); }

void Machine::report_device_failures() {
    // A device that stopped taking bytes is said once; the program carries on.
    if (port.take_output_failure()) ui.messages.show_error(ui::error_message::MIDI_DEVICE_FAILED);
}

void Machine::dispatch(KeyCode key) {
    const int mode = song.state.pass_mode.load(std::memory_order_relaxed);
    if (key == UNDO_KEY || key == REDO_KEY) {
        // The engine reads the song during a pass: the history waits for its end.
        if (mode == song::PASS_IDLE) undo_or_redo(key == UNDO_KEY);
        return;
    }
    // Keys dispatched inside a command (those of a pass it runs) belong to
    // that command's step.
    if (dispatch_depth++ > 0) {
        ui.dispatcher.dispatch_key(key, mode);
        --dispatch_depth;
        return;
    }
    history.snapshot(song);
    const std::string before = message_text();
    ui.dispatcher.dispatch_key(key, mode);
    history.record(song, step_name(before, message_text()));
    --dispatch_depth;
}

std::string Machine::message_text() {
    std::string text;
    for (int col = ui::TEXT_FIRST_COLUMN; col <= ui::TEXT_LAST_COLUMN; ++col)
        text += static_cast<char>(shared::screen::cell_char(screen.cell_at(col, ui::MESSAGE_ROW)));
    while (!text.empty() && (text.back() == ' ' || text.back() == 0)) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

void Machine::undo_or_redo(bool undo) {
    const std::string what = undo ? history.undo(song) : history.redo(song);
    if (what.empty()) {
        ui.messages.show_info(undo ? ui::info_message::NOTHING_TO_UNDO : ui::info_message::NOTHING_TO_REDO);
        return;
    }
    ui.state.redraw = ui::REDRAW_ALL;
    ui.messages.show_message((undo ? "Undone: " : "Redone: ") + what, ui::MESSAGE_UNTIL_KEY, s.config.A_MSINFO());
}

void Machine::write_save_file() {
    if (d.save_path.empty()) return;
    save_or_say(d.save_path);
}

bool Machine::save_or_say(const std::string& path) {
    if (files::save_song(path, song::SAVE_NATIVE, song, s.config, false)) return true;
    const int e = errno;
    std::fprintf(stderr, "kol: cannot write %s%s%s\n", path.c_str(), e ? ": " : "", e ? std::strerror(e) : "");
    s.save_failed = true;
    return false;
}

void Machine::print_environment_notes() {
    for (const std::string& w : d.term->warnings()) std::fprintf(stderr, "kol: %s\n", w.c_str());
    // What opened, and why not; the FM output's later reasons (the register
    // log) besides the first, which the line gives.
    const DeviceReport& r = d.report;
    if (r.something_missing()) std::fprintf(stderr, "kol: %s\n", device_line(r).c_str());
    if (d.audio && !d.audio->synth_error().empty()) std::fprintf(stderr, "kol: %s\n", d.audio->synth_error().c_str());
    // The default output failing on a machine without sound is no news.
    if (!d.audio || !d.audio->choice().named) return;
    const bool first_said = r.something_missing() && r.audio.empty() && r.audio_spec != "none";
    for (std::size_t i = first_said ? 1 : 0; i < d.audio_errors.size(); ++i)
        std::fprintf(stderr, "kol: %s\n", d.audio_errors[i].c_str());
}

bool run_machine(Startup& s) {
    Devices d;
    std::string error;
    if (!open_devices(s, d, error)) {
        // Nothing was touched yet; a program that cannot get its keyboard or
        // screen must not report success.
        std::fprintf(stderr, "kol: %s\n", error.c_str());
        return false;
    }
    Machine m(s, d);
    install_end_signals();
    m.bring_up();
    s.devices = device_line(d.report);
    m.main_loop();
    m.shut_down();
    platform::term::remove_end_signals();
    return true;
}

}  // namespace seq::frame
