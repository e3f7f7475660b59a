#include "fmedit/kolfm_session.h"

#include <cstdio>
#include <memory>

#include "fmedit/editor.h"
#include "fmedit/editor_view.h"
#include "fmedit/end_signals.h"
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
    shared::config::ConfigBlock config = shared::config::config_load();
    const shared::midi::CardSettings card =
        shared::midi::read_card_settings(env.blaster ? env.blaster->c_str() : nullptr, config);

    Devices devices = open_devices(env, options.simulate);
    auto screen = std::make_unique<shared::screen::Screen>();
    std::string error;
    auto term = platform::term::TermSession::open(screen.get(), env, {}, error);
    if (!term) {
        std::fprintf(stderr, "kolfm: %s\n", error.c_str());
        return 1;
    }

    // The card is there when a MIDI device or the sound output opened.
    const bool card_present = devices.midi != nullptr || (devices.audio && devices.audio->sound());
    platform::audio::NullChip null_chip;
    platform::audio::OutputControls no_mixer;
    platform::audio::OplChip& chip = devices.audio ? devices.audio->chip() : null_chip;
    platform::audio::MixerPort& mixer = devices.audio ? devices.audio->mixer() : no_mixer;
    shared::fm::FmDriver fm(chip, &mixer);
    fm.bank() = bank;
    fm.set_mixer(5, 5);
    if (options.volumes) fm.set_mixer(options.volumes->master, options.volumes->fm);
    fm.fm_init(card_present, card.type);

    shared::midi::MidiBytePort port(shared::midi::FM_EDITOR_RING, std::move(devices.midi));
    const bool midi_started = port.port_start();

    Editor editor(fm, EditorFiles{options.input, options.output_file()}, config.KEYBOARD(),
                  [&port](const std::uint8_t* bytes, std::size_t count) { port.out_bytes(bytes, count); });
    editor.start();
    // A device the user named that did not open, or input that did not start,
    // is said at once; the editor carries on without it.
    if (devices.midi_chosen && !devices.midi_error.empty())
        editor.report(MessageKind::error, devices.midi_error);
    else if (!midi_started)
        editor.report(MessageKind::error, "MIDI input did not start: " + port.device()->take_failure());

    // The key script's directives: @midi bytes arrive as input does; a dump
    // shows the screen as it stands.
    term->set_idle_hook([] { return true; });
    term->set_midi_hook([&port](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) port.on_midi_byte(b);
    });
    term->set_before_snap_hook([&] {
        while (true) {
            const int b = port.read_byte();
            if (b < 0) break;
            editor.handle_midi_byte(static_cast<std::uint8_t>(b));
        }
        draw_editor(*screen, editor, config);
    });

    screen->screen_init();
    install_end_signals();
    auto& keyboard = term->keyboard();
    keyboard.set_wait_interval_ms(KEY_WAIT_MS);
    // The screen is drawn again only after a key or a MIDI byte; the presenter
    // still gets its turn every round (a resized terminal, a frame held back).
    bool dirty = true;
    for (;;) {
        if (const int signal = pending_end_signal()) {
            // Ended from outside: silence, keep a changed bank, give the terminal back.
            fm.all_off();
            port.port_stop();
            std::string rescued;
            if (editor.changed() && shared::fm::cmf_write(rescue_path(editor.files().output), fm.bank()).ok())
                rescued = rescue_path(editor.files().output);
            screen->screen_restore();
            term->present(true);
            term->close();
            if (!rescued.empty()) std::fprintf(stderr, "kolfm: the changed bank was saved as %s\n", rescued.c_str());
            end_by(signal);
        }
        for (int b = port.read_byte(); b >= 0; b = port.read_byte()) {
            editor.handle_midi_byte(static_cast<std::uint8_t>(b));
            dirty = true;
        }
        if (port.take_output_failure()) {
            editor.report(MessageKind::error, "The MIDI device stopped taking bytes: thru is lost.");
            dirty = true;
        }
        if (dirty) draw_editor(*screen, editor, config);
        dirty = false;
        term->present();
        if (!keyboard.key_available()) {
            if (keyboard.input_ended()) break;
            keyboard.pause_for_key();
            continue;
        }
        const KeyCode key = keyboard.read_key();
        if (key == shared::screen::NO_MORE_KEYS) break;
        if (key == shared::screen::NO_KEY) continue;
        dirty = true;
        if (editor.handle_key(key) == KeyOutcome::quit) break;
    }

    // Exit: the screen back, input stopped, the chip silent.
    remove_end_signals();
    screen->screen_restore();
    term->present(true);
    term->close();
    port.port_stop();
    fm.fm_init(card_present, card.type);
    print_device_notes(env, devices, *term);
    std::fputs(KOLFM_BANNER, stdout);
    return 0;
}

}  // namespace fmedit
