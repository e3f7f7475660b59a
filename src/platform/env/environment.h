#pragma once
// The environment a program reads, read once at start into one value that is
// passed down to whoever needs a variable; nothing else calls getenv for them.
//
// Devices and terminal (platform layer; every program):
//   KOLMMIDI   the MIDI device (platform/midi/midi_device.h)
//   KOLMAUDIO  the sound output, KOLMOPL the OPL core or register log (platform/audio/audio_system.h)
//   KOLMSYNTH  the built-in General MIDI synthesizer (auto | on | off), KOLMSOUNDFONT its SoundFont
//   KOLMTERM   none | bright; KOLMKEYS a key script; KOLMSCREEN screen dumps;
//   KOLMESC    the Esc timeout; TERM the terminal type (platform/term/term_session.h)
//   BLASTER    the classic card settings (shared/midi/blaster_settings.h)
// kol:
//   MUSICDIR   music directory (default: the directory current at start)
//   SYSEXDIR   sysex directory (default: the directory current at start)
//   KOLMHELP   help file of the Help view (default "KOL.HLP")
//   KOLMSAVE   test hook: where the song is saved at exit
//   KOLMPOOL   test hook: the free-memory figure in bytes that sizes the song pool
//   KOLMSEED   test hook: the seed of the random generator (default: time of day)
//   KOLMCFGDUMP test hook: a file that receives the settings block in use at start
//   KOLMNOW    test hook: a fixed date and time for every date shown
//              ("YYYY-MM-DD HH:MM[:SS]" local time, or seconds since 1970)
// kolhelp:
//   KOLMTXT    the manual (default "KOL.TXT")
// kolpe:
//   KOLMARENA  test hook: the size in bytes of the description memory
//   XDG_CACHE_HOME (or HOME) where compiled descriptions of read-only directories go
//
// A variable that is set but empty counts as not set (an empty string here),
// except BLASTER, whose empty value still counts as given. Paths are kept
// whole. A number that does not read as one is left out, and said in `refused`.
// Tests build this value instead of changing the process environment.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::env {

struct Environment {
    // Devices and terminal: the values as set, interpreted by their service.
    std::string midi;        // KOLMMIDI
    std::string audio;       // KOLMAUDIO
    std::string opl;         // KOLMOPL
    std::string synth;       // KOLMSYNTH
    std::string soundfont;   // KOLMSOUNDFONT
    std::string term_mode;   // KOLMTERM
    std::string keys;        // KOLMKEYS
    std::string screen_dir;  // KOLMSCREEN
    std::string esc;         // KOLMESC
    std::string term;        // TERM
    std::optional<std::string> blaster;  // BLASTER

    std::optional<std::string> music_dir;
    std::optional<std::string> sysex_dir;
    std::optional<std::string> help_file;
    std::string save_file;  // KOLMSAVE
    std::optional<std::uint64_t> pool_bytes;
    std::optional<std::uint32_t> seed;
    std::optional<std::string> config_dump;
    std::optional<std::time_t> now;  // KOLMNOW
    std::optional<std::string> manual_file;  // KOLMTXT
    std::optional<std::uint64_t> arena_bytes;  // KOLMARENA
    std::string cache_dir;  // $XDG_CACHE_HOME/kolm, else $HOME/.cache/kolm; empty when neither is set
    std::vector<std::string> refused;  // "KOLMPOOL=lots: not a decimal number in range, ignored"

    // KOLMTERM=none: headless even on a terminal.
    bool headless() const { return term_mode == "none"; }
};

// Looks a variable up; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process environment.
const char* process_environment(const char* name);

// KOLMNOW's forms; nullopt for anything else.
std::optional<std::time_t> parse_fixed_now(const std::string& text);

Environment read_environment(const EnvironmentLookup& lookup = process_environment);

}  // namespace platform::env
