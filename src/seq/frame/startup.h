#pragma once
// kol's start-up and exit: command line, environment, song memory, song.
//
// Start-up, in order:
//   1. -y, -s, -q add AUTO bits 0, 1, 2 to the stored AUTO setting;
//   2. the random generator is seeded (KOLMSEED, else the time of day);
//   3. the current directory is read ("Unable to get initial path...") and
//      becomes the start, music and sysex directory;
//   4. -h prints the help text and stops;
//   5. MUSICDIR, SYSEXDIR and KOLMHELP apply (numbers that do not read are
//      said on standard error);
//   6. the disk-error flag is lowered (file calls raise it on failure);
//   7. the song pool is created from the free-memory figure
//      ("Not enough memory left...");
//   8. -i prints the information block and waits for a key;
//   9. the song is initialised.
// Then run_machine (machine.h) brings the machine up, runs the program and
// puts the machine back; finish() prints the information block again for -i,
// frees the pool, waits a second after autoquit or a pass, and gives the exit
// status. Start-up failures exit with status 1, help and a normal run with 0,
// a run in which a save failed with 1.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/term/console_keys.h"
#include "platform/env/environment.h"
#include "seq/frame/options.h"
#include "seq/edit/random.h"
#include "seq/song/song.h"
#include "shared/config/config_block.h"
#include "shared/config/config_image.h"

namespace seq::frame {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;

inline constexpr char DEFAULT_HELP_FILE[] = "KOL.HLP";

// How a start-up ended: carry on to the machine, or stop with a status.
enum class StartResult { run, stopped_ok, stopped_failed };

struct Startup {
    Options options;
    // Read once at start; the machine opens its devices with it.
    platform::env::Environment env;
    shared::config::ConfigBlock config = shared::config::config_load();  // run-time copy
    edit::Random random;  // the one generator of the editing commands

    std::string start_dir;  // current at start; bring-up returns there at exit
    std::string music_dir;
    std::string sysex_dir;
    std::string help_file = DEFAULT_HELP_FILE;
    std::optional<std::string> sysex_home;  // SYSEXDIR as set, absolute
    std::optional<std::time_t> fixed_now;   // KOLMNOW

    std::uint64_t free_bytes = 0;   // the figure the pool was sized from
    std::uint64_t stack_bytes = 0;  // what the pool left of it
    bool save_failed = false;       // a KOLMSAVE or @save write failed: the exit status says so
    std::string devices;            // what the bring-up opened (device_report.h); the -i block at exit

    seq::song::Song song;

    // Where the start-up texts go (standard output), and the complaints about
    // the environment (standard error).
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The key wait after the information block at start.
    std::function<void()> wait_key;
    // Where run_kol's key wait reads: the key script first, as the terminal
    // session does, which then goes on with the script after those keys.
    platform::term::ConsoleKeys console_keys;

    bool option_given(char letter) const { return options.option_given(letter); }
    // The next song-file argument in order (bring-up loads them one by one).
    std::optional<std::string> next_song_file() { return options.next_song_file(); }
};

// Runs steps 1 to 9. `current_dir` reads the current directory (empty: it
// cannot be read); the default asks the system.
using CurrentDirReader = std::function<std::string()>;
std::string read_current_dir();
StartResult start_up(Startup& s, const platform::env::Environment& env, const CurrentDirReader& current_dir = read_current_dir);

// The exit steps after run_machine; returns the exit status.
int finish(Startup& s);

// The whole program: start-up, run_machine, finish.
int run_kol(int argc, const char* const* argv);

// The texts of the start-up, exactly as printed.
std::string help_text();
std::string information_block(const Startup& s);

}  // namespace seq::frame
