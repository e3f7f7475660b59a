// Shutdown: the machine put back as it was found, on the normal way out and
// on SIGHUP/SIGTERM/SIGINT. Every way out sends notes-off to every synth.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "seq/engine/pipeline.h"
#include "seq/files/song_loader.h"
#include "seq/frame/machine.h"
#include "seq/frame/rescue.h"
#include "seq/frame/song_names.h"
#include "seq/frame/startup.h"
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
    clock.clock_stop();
    silence_all();
    port.port_stop();

    const std::string path = absolute_from(s.start_dir, song.state.file_name);
    const auto image = files::song_image(song, s.config, song::SAVE_NATIVE);
    std::string rescued;
    if (song_changed(image, baseline, path)) {
        rescued = rescue_name(path);
        if (!files::save_song(rescued, song::SAVE_NATIVE, song, s.config, false)) rescued.clear();
    }
    write_save_file();
    d.term->close();
    print_environment_notes();
    if (!rescued.empty()) std::fprintf(stderr, "kol: the song was saved to %s\n", rescued.c_str());
    std::fflush(nullptr);

    remove_end_signals();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(128 + sig);
}

}  // namespace seq::frame
