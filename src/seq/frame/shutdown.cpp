// Shutdown: the machine put back as it was found, on the normal way out and
// on SIGHUP/SIGTERM/SIGINT/SIGQUIT. Every way out sends notes-off to every synth.

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "seq/engine/pipeline.h"
#include "seq/files/song_loader.h"
#include "seq/frame/machine.h"
#include "seq/frame/rescue.h"
#include "seq/frame/song_names.h"
#include "seq/frame/startup.h"
#include "platform/term/end_signals.h"
#include "shared/config/banner.h"

namespace seq::frame {
namespace {

namespace fs = std::filesystem;

constexpr char CLOSING_WORDS[] = "Oooh, my poor ear! Anyway, thanks for trying KOLM...  ;-)\n\n";

std::string absolute_from(const std::string& base, const std::string& path) {
    const fs::path p(path);
    return p.is_absolute() ? path : (fs::path(base) / p).lexically_normal().string();
}

}  // namespace

std::string Machine::song_path() const { return absolute_from(s.start_dir, song.state.file_name); }

bool Machine::song_unsaved() const {
    return song_changed(files::song_image(song, s.config, song::SAVE_NATIVE), baseline, song_path());
}

void Machine::silence_all() {
    // Called with no timer task running: the sends go out directly.
    for (int c = 0; c < engine::MIDI_CHANNELS; ++c) {
        const auto cc = static_cast<std::uint8_t>(0xB0 | c);
        output.midi_message(cc, engine::CC_SUSTAIN, 0);
        output.midi_message(cc, engine::CC_ALL_NOTES_OFF, 0);
    }
    output.fm_all_off();
    output.speaker_off();
}

void Machine::shut_down() {
    if (shut) return;
    shut = true;
    // The information block at exit names the directories the file commands left.
    s.music_dir = ui.state.files.music_dir;
    s.sysex_dir = ui.state.files.sysex_dir;
    // The display context finishes first, then nothing runs but this thread.
    display_running = false;
    while (contexts.display_exists()) contexts.command_yield_to_display();

    // No task any more, notes off, the port stopped, the clock stopped.
    clock.clock_stop();
    silence_all();
    port.port_stop();
    clock.clock_sync_dos();

    write_save_file();

    // The terminal as it was.
    screen.screen_restore();
    d.term->close();
    print_environment_notes();

    // The start directory.
    std::error_code ec;
    fs::current_path(s.start_dir, ec);

    // The closing words and the banner.
    std::fputs(CLOSING_WORDS, s.out);
    std::fputs(shared::config::BANNER, s.out);
    std::fflush(s.out);
}

void Machine::end_by_signal(int sig) {
    shut = true;
    // A closed window never costs a take.
    keep_take_at_exit();
    clock.clock_stop();
    silence_all();
    port.port_stop();

    const std::string path = song_path();
    std::string rescued;
    int rescue_error = 0;
    if (song_unsaved()) {
        rescued = rescue_name(path);
        if (!files::save_song(rescued, song::SAVE_NATIVE, song, s.config, false)) rescue_error = errno;
    }
    write_save_file();
    d.term->close();
    print_environment_notes();
    if (rescue_error) {
        // The signal's own ending is a failure status already; the reason is the news.
        std::fprintf(stderr, "kol: the changed song could not be saved to %s: %s\n", rescued.c_str(),
                     std::strerror(rescue_error));
    } else if (!rescued.empty()) {
        std::fprintf(stderr, "kol: the song was saved to %s\n", rescued.c_str());
    }
    std::fflush(nullptr);

    platform::term::end_by(sig);
}

}  // namespace seq::frame
