/*
 * Turns the raw entries of a directory into an ordered list, and one entry into a line of text or
 * a padded search string. make_listing parts directories from files, tests only the files against
 * the patterns, then sorts and joins the two groups. Sort keys, lines and search strings all cut a
 * name through split_name, so they agree on where an extension begins. No state is kept between
 * calls.
 */
#include "seq/files/listing.h"

#include <algorithm>
#include <cstdio>

namespace seq::files {
namespace {

constexpr char VERTICAL = '\xB3';
constexpr char RIGHT_ARROW = '\x1A';

// Only A to Z change; other bytes pass through as they are, whatever the locale.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = fold(c);
    return out;
}

// The extension: what follows the last full stop, when that is not the first character.
std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // ".." needs its own test: its last full stop is at index 1, so it would otherwise split into
    // "." and an empty extension.
    if (name == ".." || dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Pads s to width, or cuts it with a right arrow in its last cell.
std::string fitted(std::string_view s, std::size_t width) {
    if (s.size() <= width) return std::string(s) + std::string(width - s.size(), ' ');
    return std::string(s.substr(0, width - 1)) + RIGHT_ARROW;
}

// A closing full stop counts as an empty extension, so "a." is laid out in two parts while "a" is
// not. ".." passes this test too, which is why callers deal with it first.
bool has_extension(std::string_view name) { return !split_name(name).second.empty() || name.back() == '.'; }

std::string display_name(const ListingEntry& e) {
    if (e.name == "..") return fitted(e.name, LISTING_NAME_WIDTH);
    const auto [base, ext] = split_name(e.name);
    if (!has_extension(e.name)) return fitted(e.name, LISTING_NAME_WIDTH);
    return fitted(base, 8) + "." + fitted(ext, 3);
}

// Sorting: extension, then name, each ignoring case; bytes decide a tie.
// The folded keys are made once per entry, not once per comparison.
void sort_entries(std::vector<ListingEntry>& entries) {
    struct Keyed {
        std::string ext, base;
        ListingEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (ListingEntry& e : entries) {
        const auto [base, ext] = split_name(e.name);
        // base and ext are views into e.name. The braces evaluate left to right, so both keys are
        // copied before the entry is moved away; keep the entry last.
        keyed.push_back({folded(ext), folded(base), std::move(e)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.ext != b.ext) return a.ext < b.ext;
        if (a.base != b.base) return a.base < b.base;
        // "a" and "a." have equal keys, for example; the whole name puts "a" first.
        return a.entry.name < b.entry.name;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].entry);
}

bool glob(std::string_view p, std::string_view n) {
    // Iterative * with backtracking to the last star.
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // Lets the last star take one more character and retries from there. With "*.mid" and
            // "a.b.mid" the first full stop matches but "b" fails against "m", so the star grows
            // until it holds "a.b".
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool pattern_matches(std::string_view pattern, std::string_view name) {
    // glob alone would demand a full stop for "*.*" and refuse "README".
    if (pattern == "*.*" || pattern == "*") return true;
    return glob(pattern, name);
}

Listing make_listing(const std::vector<RawEntry>& raw, const std::vector<std::string>& patterns, bool at_root,
                     std::time_t parent_modified) {
    Listing l;
    std::vector<ListingEntry> dirs, files;
    for (const RawEntry& r : raw) {
        ListingEntry e{r.directory ? EntryKind::directory : EntryKind::file, r.name, r.size, r.modified};
        if (r.directory) {
            dirs.push_back(std::move(e));
            continue;
        }
        bool match = false;
        if (patterns.empty()) {
            for (std::string_view p : SONG_PATTERNS) match = match || pattern_matches(p, r.name);
        } else {
            for (const std::string& p : patterns) match = match || pattern_matches(p, r.name);
        }
        // One flag for all patterns, so a file that matches several is listed once.
        if (match) files.push_back(std::move(e));
    }
    sort_entries(dirs);
    sort_entries(files);
    // Added after the sort, so it stays ahead of every directory.
    if (!at_root) l.entries.push_back({EntryKind::directory, "..", 0, parent_modified});
    for (auto& d : dirs) l.entries.push_back(std::move(d));
    // Taken before the files go in: ".." and two directories give 3. With no matching file it
    // equals count().
    l.first_file = l.count();
    for (auto& f : files) l.entries.push_back(std::move(f));
    return l;
}

std::string listing_line(const ListingEntry& e, std::optional<std::time_t> shown_time) {
    std::string line = display_name(e);
    line += VERTICAL;
    char field[32];
    // Each branch yields six characters, which keeps the later columns in place. 1234567 bytes
    // leave 234568 modulo 999999, shown as "+34568".
    if (e.kind == EntryKind::directory) {
        std::snprintf(field, sizeof field, "   dir");
    } else if (e.size < 1000000) {
        std::snprintf(field, sizeof field, "%6llu", static_cast<unsigned long long>(e.size));
    } else {
        // The remainder may take six digits; the field has room for five.
        std::snprintf(field, sizeof field, "+%5llu", static_cast<unsigned long long>(e.size % 999999 % 100000));
    }
    line += field;
    line += VERTICAL;
    const std::time_t t = shown_time ? *shown_time : e.modified;
    std::tm tm{};
    // A time that cannot be converted prints as "00/01/00" and "00:00", as the month is counted
    // from 0.
    if (::localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    // Adding 100 keeps years before 1900 positive: tm_year -5 gives 95.
    std::snprintf(field, sizeof field, "%02d/%02d/%02d", tm.tm_mday % 100, (tm.tm_mon + 1) % 100,
                  ((tm.tm_year % 100) + 100) % 100);
    line += field;
    line += VERTICAL;
    std::snprintf(field, sizeof field, "%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100);
    line += field;
    return line;
}

std::string search_name(const ListingEntry& e) {
    if (e.name == ".." || !has_extension(e.name)) {
        std::string s = e.name;
        // resize would also shorten, so it runs only on names below the width; longer ones stay
        // whole.
        if (s.size() < LISTING_NAME_WIDTH) s.resize(LISTING_NAME_WIDTH, ' ');
        return s;
    }
    const auto [base, ext] = split_name(e.name);
    std::string b(base), x(ext);
    if (b.size() < 8) b.resize(8, ' ');
    if (x.size() < 3) x.resize(3, ' ');
    return b + "." + x;
}

}  // namespace seq::files
