// kolrender: a song into a WAV or FLAC file, faster than real time.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/env/environment.h"
#include "shared/config/gnu_options.h"
#include "tools/render/song_render.h"

namespace {

constexpr char USAGE[] =
    "usage: kolrender [-f] [--no-synth] [--tail SECONDS] OUT SONG\n"
    "Plays SONG (a song file or a Standard MIDI File) through kol's engine, with its\n"
    "loops, delays, transposes, filters and mutes, into the FM chip and the built-in\n"
    "General MIDI synthesizer, and writes OUT: a WAV or FLAC file by its extension.\n"
    "  -f, --fast       the faster FM core instead of the cycle-accurate one\n"
    "  --no-synth       leave the MIDI tracks silent\n"
    "  --tail SECONDS   sound after the song's end (default 2)\n"
    "  --help, --version\n"
    "KOLMSOUNDFONT names the SoundFont (default: the system's General MIDI one).\n"
    "Exit status: 0 when OUT was written, 1 when it was not, 2 for bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "kolrender", USAGE)) return 0;
    tools::render::RenderOptions o;
    std::vector<std::string> files;
    // Options and file names may be mixed; the names keep their own order, which alone tells OUT
    // from SONG later.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-f" || a == "--fast") {
            o.core = platform::audio::OplCoreKind::fast;
        } else if (a == "--no-synth") {
            o.synth = false;
        } else if (a == "--tail" && i + 1 < argc) {
            try {
                // Taking the value here with ++i lets a negative one such as -3 reach the range
                // check instead of being read as an option.
                o.tail_seconds = std::stod(argv[++i]);
            } catch (...) {
                // std::stod throws when the text does not start with a number or the number is out
                // of range; -1 makes the check below refuse both with the same message.
                o.tail_seconds = -1;
            }
            if (o.tail_seconds < 0 || o.tail_seconds > 60) {
                std::fprintf(stderr, "kolrender: --tail takes 0 to 60 seconds\n");
                return 2;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A --tail that is the last argument also ends here, since its own branch needs an
            // argument after it.
            std::fprintf(stderr, "kolrender: unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        } else {
            // A lone - is too short for the option test, so it counts as a file name.
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    o.out = files[0];
    o.song = files[1];
    // Without a SoundFont in the environment, o.soundfont keeps the value RenderOptions gave it.
    if (const auto env = platform::env::read_environment(); !env.soundfont.empty()) o.soundfont = env.soundfont;
    const bool terminal = ::isatty(STDERR_FILENO);
    if (terminal) {
        // Set only when stderr is a terminal: the carriage return redraws one line there, but
        // would pile up in a redirected log.
        o.progress = [](double done, double total) {
            std::fprintf(stderr, "\rkolrender: %6.1f s of %.1f s", done, total);
            std::fflush(stderr);
        };
    }
    const tools::render::RenderResult r = tools::render::render_song(o);
    // Leaves the progress line, so the messages below start on a line of their own.
    if (terminal) std::fputs("\n", stderr);
    // A synth note is no failure by itself; the exit status follows r.ok alone.
    if (!r.synth_note.empty()) std::fprintf(stderr, "kolrender: %s: the MIDI tracks are silent\n", r.synth_note.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "kolrender: %s\n", r.error.c_str());
        return 1;
    }
    return 0;
}
