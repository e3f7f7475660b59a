/*
 * Collects the start-up variables through a lookup function, so a caller can supply values without
 * touching the process environment. A number or date that fails to parse becomes unset and leaves
 * a line in refused, in the order read, instead of stopping the program.
 */
#include "seq/frame/environment.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "seq/ui/notes_text.h"

namespace seq::frame {
namespace {

std::optional<std::string> text(const EnvironmentLookup& lookup, const char* name) {
    const char* v = lookup(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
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
    // Both tests are needed: "12k" parses as 12 but stops before the end, while 4294967296 for
    // KOLMSEED overflows 32 bits and sets ec.
    if (ec != std::errc{} || ptr != end) {
        refused.push_back(std::string(name) + "=" + *v + ": not a decimal number in range, ignored");
        return std::nullopt;
    }
    return n;
}

}  // namespace

const char* process_environment(const char* name) { return std::getenv(name); }

Environment read_environment(const EnvironmentLookup& lookup) {
    Environment e;
    e.music_dir = text(lookup, "MUSICDIR");
    e.sysex_dir = text(lookup, "SYSEXDIR");
    e.help_file = text(lookup, "KOLMHELP");
    e.pool_bytes = number<std::uint64_t>(lookup, "KOLMPOOL", e.refused);
    e.seed = number<std::uint32_t>(lookup, "KOLMSEED", e.refused);
    e.config_dump = text(lookup, "KOLMCFGDUMP");
    e.now = text(lookup, "KOLMNOW");
    // The parse is only a check: t is dropped and now keeps its text.
    if (ui::DateTime t; e.now && !ui::parse_date_time(*e.now, t)) {
        e.refused.push_back("KOLMNOW=" + *e.now + ": not a date and time YYYY-MM-DD HH:MM:SS, ignored");
        e.now.reset();
    }
    return e;
}

}  // namespace seq::frame
