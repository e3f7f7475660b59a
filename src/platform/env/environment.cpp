/*
 * Gathers the variables into one Environment value through a lookup function, so a caller can put
 * its own source in place of std::getenv. read_environment mostly takes three routes: plain
 * strings, where unset and empty come out alike, optionals that hold only non-empty text, and
 * decimal numbers. A number or fixed time that does not parse leaves its field empty and adds a
 * line to refused, while the rest is still read.
 */
#include "platform/env/environment.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform::env {
namespace {

std::optional<std::string> text(const EnvironmentLookup& lookup, const char* name) {
    const char* v = lookup(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
}

std::string value(const EnvironmentLookup& lookup, const char* name) {
    const char* v = lookup(name);
    return v ? v : "";
}

// A mistyped test hook must not pass unnoticed: the run would not be the one
// the test meant.
template <typename T>
std::optional<T> number(const EnvironmentLookup& lookup, const char* name, std::vector<std::string>& refused) {
    const auto v = text(lookup, name);
    if (!v) return std::nullopt;
    T n{};
    const char* end = v->data() + v->size();
    const auto [ptr, ec] = std::from_chars(v->data(), end, n);
    // Both tests are needed: "12k" gives 12 without an error but stops before the end, while
    // 4294967296 for a 32-bit field is read to the end and reports out of range.
    if (ec != std::errc{} || ptr != end) {
        refused.push_back(std::string(name) + "=" + *v + ": not a decimal number in range, ignored");
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<std::time_t> parse_fixed_now(const std::string& text) {
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        std::int64_t seconds = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
        return static_cast<std::time_t>(seconds);
    }
    std::tm tm{};
    int sec = 0;
    char sep = 0;
    // %c skips no white space, so it catches the space or T itself. "2024-03-05 10:30" makes six
    // conversions, and a seconds part makes seven.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &sep,
                              &tm.tm_hour, &tm.tm_min, &sec);
    if (n < 6 || (sep != ' ' && sep != 'T')) return std::nullopt;
    tm.tm_sec = n == 7 ? sec : 0;
    // struct tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. The
    // negative tm_isdst leaves it to mktime to find out whether daylight saving applies.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

const char* process_environment(const char* name) { return std::getenv(name); }

Environment read_environment(const EnvironmentLookup& lookup) {
    Environment e;
    e.midi = value(lookup, "KOLMMIDI");
    e.audio = value(lookup, "KOLMAUDIO");
    e.opl = value(lookup, "KOLMOPL");
    e.synth = value(lookup, "KOLMSYNTH");
    e.soundfont = value(lookup, "KOLMSOUNDFONT");
    e.term_mode = value(lookup, "KOLMTERM");
    e.keys = value(lookup, "KOLMKEYS");
    e.screen_dir = value(lookup, "KOLMSCREEN");
    e.esc = value(lookup, "KOLMESC");
    e.term = value(lookup, "TERM");
    // Not through text(), which would turn a set but empty BLASTER into an unset one.
    if (const char* b = lookup("BLASTER")) e.blaster = b;
    e.music_dir = text(lookup, "MUSICDIR");
    e.sysex_dir = text(lookup, "SYSEXDIR");
    e.help_file = text(lookup, "KOLMHELP");
    e.save_file = value(lookup, "KOLMSAVE");
    e.pool_bytes = number<std::uint64_t>(lookup, "KOLMPOOL", e.refused);
    e.seed = number<std::uint32_t>(lookup, "KOLMSEED", e.refused);
    e.config_dump = text(lookup, "KOLMCFGDUMP");
    if (const auto now = text(lookup, "KOLMNOW")) {
        e.now = parse_fixed_now(*now);
        if (!e.now) e.refused.push_back("KOLMNOW=" + *now + ": not a date and time, ignored");
    }
    e.manual_file = text(lookup, "KOLMTXT");
    e.arena_bytes = number<std::uint64_t>(lookup, "KOLMARENA", e.refused);
    // front() is valid because text() never returns an empty string. A relative XDG_CACHE_HOME is
    // passed over in favour of HOME.
    if (auto x = text(lookup, "XDG_CACHE_HOME"); x && x->front() == '/') e.cache_dir = *x + "/kolm";
    else if (auto h = text(lookup, "HOME"); h && h->front() == '/') e.cache_dir = *h + "/.cache/kolm";
    return e;
}

}  // namespace platform::env
