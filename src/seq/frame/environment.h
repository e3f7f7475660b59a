#pragma once
// The environment kol reads at start-up.
//
//   MUSICDIR   music directory (default: the directory current at start)
//   SYSEXDIR   sysex directory (default: the directory current at start)
//   KOLMHELP   help file of the Help view (default "KOL.HLP")
//   KOLMPOOL   test hook: the free-memory figure in bytes that sizes the song pool
//   KOLMSEED   test hook: the seed of the random generator (default: time of day)
//   KOLMCFGDUMP test hook: a file that receives the settings block in use at start
//   KOLMNOW    test hook: the date and time shown to the user, "YYYY-MM-DD HH:MM:SS"
// BLASTER and the device variables are read by the card and platform layers.
//
// A variable that is set but empty counts as not set. Paths are kept whole.
// A number that does not read as one is left out, and said in `refused`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace seq::frame {

struct Environment {
    std::optional<std::string> music_dir;
    std::optional<std::string> sysex_dir;
    std::optional<std::string> help_file;
    std::optional<std::uint64_t> pool_bytes;
    std::optional<std::uint32_t> seed;
    std::optional<std::string> config_dump;
    std::optional<std::string> now;
    std::vector<std::string> refused;  // "KOLMPOOL=lots: not a decimal number in range, ignored"
};

// Looks a variable up; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process environment.
const char* process_environment(const char* name);

Environment read_environment(const EnvironmentLookup& lookup = process_environment);

}  // namespace seq::frame
