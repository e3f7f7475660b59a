#pragma once
// The directory listing the file browser shows: "..", the directories, then
// the files that match the pattern, each group sorted by extension and then by
// name (ignoring ASCII case, then by bytes), and the listing line of an entry.
//
// The listing line (34 characters, code page 437) keeps the classic layout:
//
//   0..11  name: base to 8 and extension to 3 ("%-8s.%-3s"), a name without
//          extension to 12; a longer part is cut with a right arrow in its
//          last cell (the name itself is kept whole in the entry)
//   12     vertical line
//   13..18 size "%6llu"; from 1000000 bytes "+" and the size modulo 999999,
//          cut to its last five digits; "   dir" for a directory
//   19     vertical line
//   20..27 date "dd/mm/yy" (local time; the year modulo 100)
//   28     vertical line
//   29..33 time "hh:mm"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace seq::files {

enum class EntryKind : std::uint8_t { file = 1, directory = 2 };

struct ListingEntry {
    EntryKind kind = EntryKind::file;
    std::string name;  // as on disk; ".." for the parent
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

struct Listing {
    std::vector<ListingEntry> entries;  // "..", directories, files
    int first_file = 0;                 // index of the first file entry
    int count() const { return static_cast<int>(entries.size()); }
};

inline constexpr int LISTING_LINE_WIDTH = 34;
inline constexpr int LISTING_NAME_WIDTH = 12;

// The song files: an empty pattern lists these two.
inline constexpr std::string_view SONG_PATTERNS[] = {"*.kol", "*.mid"};

// Matches a name against a pattern of * and ?, ignoring ASCII case; "*.*"
// matches every name, also one without a full stop.
bool pattern_matches(std::string_view pattern, std::string_view name);

// The listing of a directory whose entries are given: "..", unless the
// directory is the root, then the directories, then the files matching any of
// the patterns (none: the song files).
struct RawEntry {
    std::string name;
    bool directory = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};
Listing make_listing(const std::vector<RawEntry>& raw, const std::vector<std::string>& patterns, bool at_root,
                     std::time_t parent_modified = 0);

// The listing line of an entry; `shown_time` replaces the entry's date when
// set (a fixed "now" for tests).
std::string listing_line(const ListingEntry& entry, std::optional<std::time_t> shown_time = std::nullopt);

// The 12-character name of the line, uncut: what the browser's search
// compares against (base padded to 8, a full stop, the extension padded to 3).
std::string search_name(const ListingEntry& entry);

}  // namespace seq::files
