// Bring-up of the machine, in the order the program has always followed:
// screen, card, display context, MIDI port, clock, FM, command-line songs,
// status line, the notices and local control; each step one named call.
#include <filesystem>

#include "seq/files/song_loader.h"
#include "seq/frame/bring_up_songs.h"
#include "seq/frame/machine.h"
#include "seq/frame/rescue.h"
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
    screen.screen_init();
    const CardState card = detect_card();
    start_display();
    const int device_error = start_midi_port(card);
    if (!card_present) speaker_metronome();
    start_clock();
    start_fm(card.settings);
    load_songs_given();
    show_status_line();
    say_start_notices(card, device_error);
    last_track = song.state.current_track;
    yield_to_display();
}

// BLASTER and the stored fields are read and kept for the Info view; what
// opened decides whether there is a card.
Machine::CardState Machine::detect_card() {
    CardState c;
    const char* blaster = s.env.blaster ? s.env.blaster->c_str() : nullptr;
    c.settings = shared::midi::read_card_settings(blaster, s.config);
    c.probe.option_x = s.option_given('x');
    c.probe.midi_chosen = d.midi_chosen;
    c.probe.midi_opened = !port.simulated();
    c.probe.audio_opened = d.audio && d.audio->sound();
    c.probe.auto_flags = (s.config.AUTO() & (AUTO_SYSEX | AUTO_START | AUTO_QUIT | AUTO_PASSED)) != 0;
    c.probe.devices_declined = d.devices_declined;
    c.decision = shared::midi::decide_card(c.probe);
    card_present = c.decision.present;
    return c;
}

// The display context, the frame with the status fields and the view menu.
void Machine::start_display() {
    rt.settings.load(s.config);
    display_running = true;
    contexts.display_start([this] {
        ui.display.display_loop(display_running, [this] { contexts.display_yield_to_command(); });
    });
    ui::draw_frame(ui.context);
    // Drawn, not yet shown: the first frame the terminal gets is the whole
    // screen, once the status line and the view are drawn (show_status_line).
    contexts.command_yield_to_display();
    contexts.command_yield_to_display();
}

// A chosen device that did not open is said in the words a card that did not
// answer its reset always had, with a key to go on (why it failed is printed
// on standard error at exit); the numbered error it returns comes again last
// of the bring-up messages, so it stays on the line, and the program carries
// on without the device.
int Machine::start_midi_port(const CardState& card) {
    port.set_stamp_source(clock::song_stamp_source(song.state));
    // A byte stored while the idle clock sleeps across ticks wakes it.
    if (d.timer) port.set_input_wake(&platform::clock::wake_timer, d.timer.get());
    if (!port.port_start() || card.decision.reset_failed) {
        ui.messages.show_message(shared::midi::card_notice_text(shared::midi::CardNotice::unable_to_reset),
                                 ui::MESSAGE_WAIT_KEY, s.config.A_MSERR());
        return ui::error_message::CARD_RESET_FAILED;
    }
    if (!card.probe.option_x && !card.probe.audio_opened && d.audio && d.audio->choice().output_named)
        return ui::error_message::AUDIO_OUTPUT_FAILED;
    if (d.audio && !d.audio->synth_error().empty()) return ui::error_message::SYNTH_FAILED;
    return 0;
}

// Without a card the metronome falls back to the speaker.
void Machine::speaker_metronome() {
    const std::uint8_t metro = s.config.METRONOME();
    if (metro == 0 || metro == 2) s.config.set_METRONOME(static_cast<std::uint8_t>(metro | 1));
    rt.settings.metronome = s.config.METRONOME();
}

// Idle mode with the idle task.
void Machine::start_clock() {
    clock.set_tasks(&rt.idle, &rt.playback);
    clock.set_card_present(card_present);
    // KOLMNOW: the program's reckoning of the date starts at the fixed time.
    if (s.fixed_now)
        clock.clock_save_start(*s.fixed_now);
    else
        clock.clock_save_start();
    clock.clock_idle();
}

// Mixer and FM voices; the configured tempo.
void Machine::start_fm(const shared::midi::CardSettings& card) {
    fm.fm_init(card_present, card.type);
    fm.set_mixer(s.config.master_volume(), s.config.fm_volume());
    const int tempo = clock::clamp_tempo(s.config.TEMPO());
    song.state.initial_tempo = tempo;
    song.state.current_tempo = tempo;
}

// The songs of the command line, then the baseline a rescue file is judged by.
void Machine::load_songs_given() {
    // First the directories and settings of the file commands and the librarian.
    ui::FilesState& files = ui.state.files;
    files.start_dir = s.start_dir;
    files.music_dir = s.music_dir;
    files.sysex_dir = s.sysex_dir;
    files.sysex_home = s.sysex_home;
    files.sysex_pause = s.config.SYSEXPAUSE();
    files.fixed_now = s.fixed_now;

    SongLoadReport report;
    report.loading = [this](const std::string&) { ui.messages.show_work(2); };
    report.failed = [this](const files::LoadResult& r) {
        // "Loading error", and what went wrong with which file.
        std::string text(ui::message_text(ui::MessageTable::error, 22));
        const std::string name = std::filesystem::path(r.path).filename().string();
        if (r.status != files::LoadStatus::loading_error)
            text += ": " + name + ": " + files::load_failure_text(r);
        else if (!r.error_reason.empty())
            text += ": " + name + ", byte " + std::to_string(r.error_offset) + ": " + r.error_reason;
        ui.messages.show_message(text, ui::MESSAGE_WAIT_KEY, s.config.A_MSERR());
    };
    report.loaded = [this] {
        ui.state.redraw = ui::REDRAW_ALL;
        yield_to_display();
    };
    const CommandLineSongs loaded = load_command_line_songs([this] { return s.next_song_file(); }, s.music_dir,
                                                            song, s.config, report);
    if (loaded.loaded > 0) {
        rt.settings.beats_per_measure = static_cast<std::uint8_t>(song.state.beats_per_measure);
        ui.messages.clear_message();
        ui.messages.settle_busy();
    }
    baseline = files::song_image(song, s.config, song::SAVE_NATIVE);
}

void Machine::show_status_line() {
    song.song_length();
    ui.status.show_song_state(song.state, ui.state.step_entry);
    ui.status.show_metronome(s.config.METRONOME());
    ui.status.show_punch(song.state.punch_on);
    ui.status.show_thru(s.config.MIDITHRU() != 0);
    ui.status.show_record_mode(ui.state.record_append);
    ui.state.redraw = ui::REDRAW_ALL;
    yield_to_display();
}

// No card and nothing automatic: said, with a key to go on when a device was
// missing; local control at start (1 toggles once, 2 twice); what opened, in
// the words of the system; a device's failure. After -x (or both devices set
// to "none") nothing was missing: the no-card notice comes last instead and
// stays until the next key, which then acts as usual. A rescue file newer
// than the song outweighs all of it.
void Machine::say_start_notices(const CardState& card, int device_error) {
    const std::uint8_t notice_attr = s.config.A_MSERR();
    const char* no_card_text = shared::midi::card_notice_text(shared::midi::CardNotice::no_card);
    if (card.decision.no_card && card.decision.no_card_waits)
        ui.messages.show_message(no_card_text, ui::MESSAGE_WAIT_KEY, notice_attr);
    const int local_mode = s.config.local_mode();
    if (local_mode == 1 || local_mode == 2)
        ui.messages.show_info(rt.local_control_at_start(local_mode) ? 70 : 71);  // "Local control on"/"off"
    ui.messages.show_message(device_line_for_screen(d.report, s.start_dir,
                                                    ui::TEXT_LAST_COLUMN - ui::TEXT_FIRST_COLUMN + 1),
                             ui::MESSAGE_UNTIL_KEY, s.config.A_MSINFO());
    if (device_error) ui.messages.show_error(device_error);
    if (card.decision.no_card && !card.decision.no_card_waits)
        ui.messages.show_message(no_card_text, ui::MESSAGE_UNTIL_KEY, notice_attr);
    const std::string rescue = rescue_notice(song_path());
    if (!rescue.empty()) ui.messages.show_message(rescue, ui::MESSAGE_UNTIL_KEY, notice_attr);
}

}  // namespace seq::frame
