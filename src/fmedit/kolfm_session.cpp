#include "fmedit/kolfm_session.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include "fmedit/editor.h"
#include "fmedit/editor_view.h"
#include "fmedit/end_signals.h"
#include "platform/term/end_signals.h"
#include "fmedit/options.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/output_controls.h"
#include "platform/env/environment.h"
#include "platform/midi/midi_device.h"
#include "platform/term/term_session.h"
#include "shared/fm/bank_cmf.h"
#include "shared/fm/bank_default.h"
#include "shared/midi/blaster_settings.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/midi_byte_port.h"
#include "shared/config/config_image.h"

namespace fmedit {
namespace {

using shared::screen::KeyCode;

// How long one key wait lasts at most: the delay a MIDI byte may wait for the
// loop to take it from the ring.
constexpr int KEY_WAIT_MS = 3;

// What the environment and -x open.
struct Devices {
    std::unique_ptr<platform::midi::MidiDevice> midi;  // null: none
    std::unique_ptr<platform::audio::AudioSystem> audio;  // null: -x
    std::string midi_error;
    bool midi_chosen = false;
};

Devices open_devices(const platform::env::Environment& env, bool simulate) {
    Devices d;
    if (simulate) return d;
    d.midi_chosen = shared::midi::midi_chosen_by(env.midi.c_str());
    d.midi = platform::midi::open_midi_device(platform::midi::midi_spec_from_environment(env), d.midi_error);
    if (d.midi && d.midi->backend() == platform::midi::MidiBackend::none) d.midi.reset();
    d.audio = platform::audio::AudioSystem::from_environment(env);
    return d;
}

// Why a device the user named did not open, on standard error once the
// terminal is back.
void print_device_notes(const platform::env::Environment& env, const Devices& d,
                        const platform::term::TermSession& term) {
    for (const std::string& w : term.warnings()) std::fprintf(stderr, "kolfm: %s\n", w.c_str());
    if (d.midi_chosen && !d.midi_error.empty()) std::fprintf(stderr, "kolfm: %s\n", d.midi_error.c_str());
    // The default output failing on a machine without sound is no news.
    if (d.audio && (!env.audio.empty() || !env.opl.empty()))
        for (const std::string& e : d.audio->errors()) std::fprintf(stderr, "kolfm: %s\n", e.c_str());
}

// Everything that lives from the screen's start to the exit, in the order it is made.
class Session {
public:
    Session(const KolfmOptions& options, const platform::env::Environment& env, shared::fm::FmBank bank,
            Devices devices, std::unique_ptr<platform::term::TermSession> term,
            std::unique_ptr<shared::screen::Screen> screen);

    // The editor loop, until Alt+X twice or the end of input.
    void run();
    void shut_down();

private:
    void take_midi_input();
    void hook_key_script();
    [[noreturn]] void end_by_signal(int signal);

    const platform::env::Environment& env_;
    shared::config::ConfigBlock config_ = shared::config::config_load();
    const shared::midi::CardSettings card_;
    Devices devices_;
    std::unique_ptr<shared::screen::Screen> screen_;
    std::unique_ptr<platform::term::TermSession> term_;
    // The card is there when a MIDI device or the sound output opened.
    const bool card_present_;
    platform::audio::NullChip null_chip_;
    platform::audio::OutputControls no_mixer_;
    shared::fm::FmDriver fm_;
    shared::midi::MidiBytePort port_;
    Editor editor_;
    bool dirty_ = true;  // the screen is drawn again only after a key or a MIDI byte
};

Session::Session(const KolfmOptions& options, const platform::env::Environment& env, shared::fm::FmBank bank,
                 Devices devices, std::unique_ptr<platform::term::TermSession> term,
                 std::unique_ptr<shared::screen::Screen> screen)
    : env_(env),
      card_(shared::midi::read_card_settings(env.blaster ? env.blaster->c_str() : nullptr, config_)),
      devices_(std::move(devices)),
      screen_(std::move(screen)),
      term_(std::move(term)),
      card_present_(devices_.midi != nullptr || (devices_.audio && devices_.audio->sound())),
      fm_(devices_.audio ? devices_.audio->chip() : static_cast<platform::audio::OplChip&>(null_chip_),
          devices_.audio ? &devices_.audio->mixer() : static_cast<platform::audio::MixerPort*>(&no_mixer_)),
      port_(shared::midi::FM_EDITOR_RING, std::move(devices_.midi)),
      editor_(fm_, EditorFiles{options.input, options.output_file()}, config_.KEYBOARD(),
              [this](const std::uint8_t* bytes, std::size_t count) { port_.out_bytes(bytes, count); }) {
    fm_.bank() = bank;
    fm_.set_mixer(5, 5);
    if (options.volumes) fm_.set_mixer(options.volumes->master, options.volumes->fm);
    fm_.fm_init(card_present_, card_.type);
    const bool midi_started = port_.port_start();
    editor_.start();
    // A device the user named that did not open, or input that did not start,
    // is said at once; the editor carries on without it.
    if (devices_.midi_chosen && !devices_.midi_error.empty())
        editor_.report(MessageKind::error, devices_.midi_error);
    else if (!midi_started)
        editor_.report(MessageKind::error, "MIDI input did not start: " + port_.device()->take_failure());
    hook_key_script();
    screen_->screen_init();
    platform::term::install_end_signals({SIGHUP, SIGTERM, SIGINT});
}

void Session::hook_key_script() {
    // @midi bytes arrive as input does; a dump shows the screen as it stands.
    term_->set_idle_hook([] { return true; });
    term_->set_midi_hook([this](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) port_.on_midi_byte(b);
    });
    term_->set_before_snap_hook([this] {
        take_midi_input();
        draw_editor(*screen_, editor_, config_);
    });
}

void Session::take_midi_input() {
    for (int b = port_.read_byte(); b >= 0; b = port_.read_byte()) {
        editor_.handle_midi_byte(static_cast<std::uint8_t>(b));
        dirty_ = true;
    }
    if (port_.take_output_failure()) {
        editor_.report(MessageKind::error, "The MIDI device stopped taking bytes: thru is lost.");
        dirty_ = true;
    }
}

void Session::run() {
    auto& keyboard = term_->keyboard();
    keyboard.set_wait_interval_ms(KEY_WAIT_MS);
    for (;;) {
        if (const int signal = platform::term::pending_end_signal()) end_by_signal(signal);
        take_midi_input();
        if (dirty_) draw_editor(*screen_, editor_, config_);
        dirty_ = false;
        term_->present();  // every round: a resized terminal, a frame held back
        if (!keyboard.key_available()) {
            if (keyboard.input_ended()) return;
            keyboard.pause_for_key();
            continue;
        }
        const KeyCode key = keyboard.read_key();
        if (key == shared::screen::NO_MORE_KEYS) return;
        if (key == shared::screen::NO_KEY) continue;
        dirty_ = true;
        if (editor_.handle_key(key) == KeyOutcome::quit) return;
    }
}

void Session::end_by_signal(int signal) {
    // Ended from outside: silence, keep a changed bank, give the terminal back.
    fm_.all_off();
    port_.port_stop();
    const std::string rescue = rescue_path(editor_.files().output);
    const bool rescued = editor_.changed() && shared::fm::cmf_write(rescue, fm_.bank()).ok();
    screen_->screen_restore();
    term_->present(true);
    term_->close();
    if (rescued) std::fprintf(stderr, "kolfm: the changed bank was saved as %s\n", rescue.c_str());
    platform::term::end_by(signal);
}

void Session::shut_down() {
    // The screen back, input stopped, the chip silent.
    platform::term::remove_end_signals();
    screen_->screen_restore();
    term_->present(true);
    term_->close();
    port_.port_stop();
    fm_.fm_init(card_present_, card_.type);
    print_device_notes(env_, devices_, *term_);
    std::fputs(KOLFM_BANNER, stdout);
}

}  // namespace

int run_kolfm(const std::vector<std::string>& args) {
    const KolfmOptions options = parse_kolfm_options(args);
    if (options.help) {
        std::fputs(kolfm_help_text().c_str(), stdout);
        return 0;
    }
    for (const std::string& r : options.refused) std::fprintf(stderr, "kolfm: %s\n", r.c_str());

    // The bank: the default block, then the records the input file holds.
    shared::fm::FmBank bank = shared::fm::default_fm_bank();
    if (!options.input.empty() && !shared::fm::cmf_read(options.input, bank).ok()) {
        std::printf("Unable to load CMF file %s...\n", options.input.c_str());
        return 1;
    }

    const platform::env::Environment env = platform::env::read_environment();
    Devices devices = open_devices(env, options.simulate);
    auto screen = std::make_unique<shared::screen::Screen>();
    std::string error;
    auto term = platform::term::TermSession::open(screen.get(), env, {}, error);
    if (!term) {
        std::fprintf(stderr, "kolfm: %s\n", error.c_str());
        return 1;
    }
    Session session(options, env, bank, std::move(devices), std::move(term), std::move(screen));
    session.run();
    session.shut_down();
    return 0;
}

}  // namespace fmedit
