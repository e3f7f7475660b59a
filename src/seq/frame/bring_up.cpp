// Bring-up of the machine, in the order the program has always followed:
// screen, card, display context, MIDI port, clock, FM, command-line songs,
// status line, local control.
#include "seq/files/song_loader.h"
#include "seq/frame/bring_up_songs.h"
#include "seq/frame/machine.h"
#include "seq/frame/startup.h"
#include "seq/ui/message_tables.h"
#include "seq/ui/view_frame.h"
#include "shared/midi/blaster_settings.h"

namespace seq::frame {
namespace {

using shared::config::AUTO_PASSED;
using shared::config::AUTO_QUIT;
using shared::config::AUTO_START;
using shared::config::AUTO_SYSEX;

}  // namespace

void Machine::bring_up() {
    // 1. The text screen.
    screen.screen_init();

    // 2. The card: BLASTER and the stored fields are read and kept for the
    // Info view; what opened decides whether there is a card.
    const char* blaster = s.env.blaster ? s.env.blaster->c_str() : nullptr;
    const shared::midi::CardSettings card = shared::midi::read_card_settings(blaster, s.config);
    shared::midi::CardProbe probe;
    probe.option_x = s.option_given('x');
    probe.midi_chosen = d.midi_chosen;
    probe.midi_opened = !port.simulated();
    probe.audio_opened = d.audio && d.audio->sound();
    probe.auto_flags = (s.config.AUTO() & (AUTO_SYSEX | AUTO_START | AUTO_QUIT | AUTO_PASSED)) != 0;
    const shared::midi::CardDecision decision = shared::midi::decide_card(probe);
    card_present = decision.present;

    // 3. The display context, the frame with the status fields and the view menu.
    rt.settings.load(s.config);
    display_running = true;
    contexts.display_start([this] {
        display.display_loop(display_running, [this] { contexts.display_yield_to_command(); });
    });
    ui::draw_frame(context);
    yield_to_display();
    yield_to_display();

    // 4. The MIDI port. A chosen device that did not open is said in the
    // words a card that did not answer its reset always had, with a key to
    // go on (why it failed is printed on standard error at exit); the
    // numbered error comes again last of the bring-up messages, so it stays
    // on the line, and the program carries on without the device.
    port.set_stamp_source(clock::song_stamp_source(song.state));
    // A byte stored while the idle clock sleeps across ticks wakes it.
    if (d.timer) port.set_input_wake(&platform::clock::wake_timer, d.timer.get());
    int device_error = 0;
    if (!port.port_start() || decision.notice == shared::midi::CardNotice::unable_to_reset) {
        messages.show_message(shared::midi::card_notice_text(shared::midi::CardNotice::unable_to_reset),
                              ui::MESSAGE_WAIT_KEY, s.config.A_MSERR());
        device_error = ui::error_message::CARD_RESET_FAILED;
    } else if (!probe.option_x && !probe.audio_opened && d.audio && d.audio->choice().output_named) {
        device_error = ui::error_message::AUDIO_OUTPUT_FAILED;
    } else if (d.audio && !d.audio->synth_error().empty()) {
        device_error = ui::error_message::SYNTH_FAILED;
    }

    // 5. Without a card the metronome falls back to the speaker.
    if (!card_present) {
        const std::uint8_t metro = s.config.METRONOME();
        if (metro == 0 || metro == 2) s.config.set_METRONOME(static_cast<std::uint8_t>(metro | 1));
        rt.settings.metronome = s.config.METRONOME();
    }

    // 6. The clock: idle mode with the idle task.
    clock.set_tasks(&rt.idle, &rt.playback);
    clock.set_card_present(card_present);
    clock.clock_save_start();
    clock.clock_idle();

    // 7. Mixer and FM voices; the configured tempo.
    fm.fm_init(card_present, card.type);
    fm.set_mixer(s.config.master_volume(), s.config.fm_volume());
    const int tempo = clock::clamp_tempo(s.config.TEMPO());
    song.state.initial_tempo = tempo;
    song.state.current_tempo = tempo;

    // 8. The songs of the command line.
    SongLoadReport report;
    report.loading = [this](const std::string&) { messages.show_work(2); };
    report.failed = [this](const files::LoadResult&) {
        messages.show_error(22);  // "Loading error"
        d.term->keyboard().wait_key();
    };
    report.loaded = [this] {
        ui.redraw = ui::REDRAW_ALL;
        yield_to_display();
    };
    const CommandLineSongs loaded = load_command_line_songs([this] { return s.next_song_file(); }, s.music_dir,
                                                            song, s.config, report);
    if (loaded.loaded > 0) {
        rt.settings.beats_per_measure = static_cast<std::uint8_t>(song.state.beats_per_measure);
        messages.clear_message();
        messages.settle_busy();
    }
    baseline = files::song_image(song, s.config, song::SAVE_NATIVE);

    // 9. The status line.
    song.song_length();
    status.show_song_state(song.state, ui.step_entry);
    status.show_metronome(s.config.METRONOME());
    status.show_punch(song.state.punch_on);
    status.show_thru(s.config.MIDITHRU() != 0);
    status.show_record_mode(ui.record_append);
    ui.redraw = ui::REDRAW_ALL;
    yield_to_display();

    // 10. Nothing opened, nothing automatic: say so and wait for a key.
    if (decision.notice == shared::midi::CardNotice::no_card)
        messages.show_message(shared::midi::card_notice_text(decision.notice), ui::MESSAGE_WAIT_KEY,
                              s.config.A_MSERR());

    // 11. Local control at start: 1 toggles once, 2 twice.
    const int local_mode = s.config.local_mode();
    if (local_mode == 1 || local_mode == 2)
        messages.show_info(rt.local_control_at_start(local_mode) ? 70 : 71);  // "Local control on"/"off"
    if (device_error) messages.show_error(device_error);
    last_track = song.state.current_track;
}

}  // namespace seq::frame
