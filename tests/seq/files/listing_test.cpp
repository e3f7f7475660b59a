// The directory listing: what is listed, in which order, and each line's layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "seq/files/listing.h"

namespace seq::files {
namespace {

// 2024-05-06 07:08 in the test's time zone.
std::time_t local(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // -1 leaves it to mktime to work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Takes the names in listing order, so one comparison checks both what is listed and how it is
// sorted.
std::vector<std::string> names(const Listing& l) {
    std::vector<std::string> out;
    for (const auto& e : l.entries) out.push_back(e.name);
    return out;
}

TEST(Listing, DirectoriesFirstThenMatchingFilesByExtensionThenNameIgnoringCase) {
    const std::vector<RawEntry> raw = {
        {"song.KOL", false, 10, 0}, {"b.bak", false, 1, 0},  {"Alpha.kol", false, 1, 0}, {"notes.txt", false, 1, 0},
        {"zeta", true, 0, 0},       {"Beta", true, 0, 0},    {"take.mid", false, 1, 0},  {"SONG.BAK", false, 1, 0},
        {"rock.kol", false, 1, 0},  {"rose.kol", false, 1, 0}};
    // With no patterns given, the .bak and .txt files drop out while .kol and .mid stay. Passing
    // false also puts ".." in front, which raw does not hold.
    const Listing songs = make_listing(raw, {}, false);
    EXPECT_EQ(names(songs), (std::vector<std::string>{"..", "Beta", "zeta", "Alpha.kol", "rock.kol", "rose.kol",
                                                      "song.KOL", "take.mid"}));
    EXPECT_EQ(songs.first_file, 3);

    // "*.*" lets all ten entries in, and with true no ".." is added, so the first file moves from
    // index 3 to 2.
    const Listing all = make_listing(raw, {"*.*"}, true);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Beta", "zeta", "b.bak", "SONG.BAK", "Alpha.kol", "rock.kol",
                                                    "rose.kol", "song.KOL", "take.mid", "notes.txt"}));
    EXPECT_EQ(all.first_file, 2);
}

TEST(Listing, PatternsIgnoreCaseAndStarDotStarMatchesEverything) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.mid", "TAKE.MID", true}, {"*.mid", "take.midi", false}, {"*.*", "README", true},
        {"t?ke.*", "take.kol", true}, {"*a*b*", "xaxxbx", true},     {"*a*b", "xaxxbx", false},
        {"song", "Song", true},       {"", "x", false},
    };
    // A pattern must cover the whole name: "*.mid" fails on the last i of take.midi, and "*a*b" on
    // the x after the b.
    for (const Case& c : cases) EXPECT_EQ(pattern_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Listing, LinesKeepTheirWidthWhateverTheEntry) {
    // Set before local() is called, because mktime reads its fields in the process's time zone.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t t = local(2024, 5, 6, 7, 8);
    struct Case {
        ListingEntry entry;
        // The literals are split after \xB3 where a digit follows, because a hex escape would take
        // that digit in as part of its own value.
        const char* line;
    } cases[] = {
        {{EntryKind::file, "song.kol", 2015, t}, "song    .kol\xB3  2015\xB3" "06/05/24\xB3" "07:08"},
        {{EntryKind::directory, "..", 0, t}, "..          \xB3   dir\xB3" "06/05/24\xB3" "07:08"},
        {{EntryKind::file, "README", 7, t}, "README      \xB3     7\xB3" "06/05/24\xB3" "07:08"},
        // Long parts are cut with the arrow; the size from 1000000 bytes on
        // is "+" and its remainder modulo 999999, kept to five digits.
        {{EntryKind::file, "a_very_long_name.midi", 999999, t}, "a_very_\x1A.mi\x1A\xB3" "999999\xB3" "06/05/24\xB3" "07:08"},
        {{EntryKind::file, "big.wav", 1000000, t}, "big     .wav\xB3+    1\xB3" "06/05/24\xB3" "07:08"},
        {{EntryKind::file, "huge.wav", 1234567, t}, "huge    .wav\xB3+34568\xB3" "06/05/24\xB3" "07:08"},
        {{EntryKind::file, "no_extension_at_all", 1, t}, "no_extensio\x1A\xB3     1\xB3" "06/05/24\xB3" "07:08"},
    };
    for (const Case& c : cases) {
        // Columns: name 12, size 6, date 8 and time 5, with three bars between them, 34 in all.
        // For 1234567 bytes the remainder is 234568, of which 34568 is shown.
        const std::string line = listing_line(c.entry);
        EXPECT_EQ(line, c.line) << c.entry.name;
        EXPECT_EQ(line.size(), static_cast<std::size_t>(LISTING_LINE_WIDTH)) << c.entry.name;
    }
    // Years from 2000 on are shown modulo 100; a fixed "now" replaces the date.
    const ListingEntry e{EntryKind::file, "x.kol", 1, local(2009, 12, 31, 23, 59)};
    // The date starts at column 20: 12 for the name, 6 for the size and two bars.
    EXPECT_EQ(listing_line(e).substr(20), "31/12/09\xB3" "23:59");
    EXPECT_EQ(listing_line(e, t).substr(20), "06/05/24\xB3" "07:08");
}

TEST(Listing, SearchNamesArePaddedNotCut) {
    // The stem is padded to 8 columns before the extension; a directory name is padded as a whole
    // to 12.
    EXPECT_EQ(search_name({EntryKind::file, "rock.kol", 0, 0}), "rock    .kol");
    EXPECT_EQ(search_name({EntryKind::file, "rockabilly.kol", 0, 0}), "rockabilly.kol");
    EXPECT_EQ(search_name({EntryKind::directory, "Demos", 0, 0}), "Demos       ");
}

}  // namespace
}  // namespace seq::files
