// The File view's decisions: where the bar starts, how the list scrolls, and
// where a search and Space take the bar.
#include <gtest/gtest.h>

#include "seq/ui/file_browser.h"
#include "seq/ui/sysex_view.h"

namespace seq::ui {
namespace {

files::Listing listing(int dirs, const std::vector<std::string>& file_names) {
    std::vector<files::RawEntry> raw;
    for (int d = 0; d < dirs; ++d) raw.push_back({"Dir" + std::to_string(d), true, 0, 0});
    for (const auto& f : file_names) raw.push_back({f, false, 1, 0});
    return files::make_listing(raw, {"*.*"}, false);
}

TEST(FileBrowser, TheBarStartsOnTheFirstFileOrTheFirstEntryThereIs) {
    EXPECT_EQ(browser_start_entry(listing(2, {"a.kol"})), 3);
    // Mended: with no files the bar starts on the first directory entry,
    // never beyond the listing's end.
    EXPECT_EQ(browser_start_entry(listing(0, {})), 0);
    EXPECT_EQ(browser_start_entry(files::Listing{}), -1);
}

TEST(FileBrowser, TheListScrollsByTensToKeepTheBarShown) {
    struct Case {
        int first, n, expected;
    } cases[] = {{0, 0, 0}, {0, 38, 0}, {0, 39, 10}, {0, 64, 30}, {30, 29, 20}, {30, 0, 0}, {20, 58, 20}};
    for (const Case& c : cases) EXPECT_EQ(browser_scroll(c.first, c.n), c.expected) << c.first << " " << c.n;
    EXPECT_EQ(sysex_scroll(0, 45), 10);
}

TEST(FileBrowser, SearchingFindsTheFirstGreaterNameOfItsRange) {
    // "..", Dir0, Dir1, then the files sorted by extension: a.bak, rock.bak,
    // alpha.kol, rock.kol, rose.kol, zulu.kol.
    const files::Listing l = listing(2, {"rose.kol", "rock.kol", "alpha.kol", "zulu.kol", "rock.bak", "a.bak"});
    ASSERT_EQ(l.first_file, 3);
    EXPECT_EQ(search_entry(l, "ro"), 4);   // rock.bak: the .bak group comes first
    EXPECT_EQ(search_entry(l, "roc"), 4);
    EXPECT_EQ(search_entry(l, "rose"), 7);
    EXPECT_EQ(search_entry(l, "zz"), 8);   // none greater: the last entry of the range
    EXPECT_EQ(search_entry(l, "D"), 1);    // a capital searches the directories
    EXPECT_EQ(search_entry(l, "DIR1"), 2);
    EXPECT_EQ(search_entry(l, ""), 0);     // an emptied text: the first directory entry
}

TEST(FileBrowser, SpaceStepsThroughTheMatchesOfTheRangeAndWraps) {
    const files::Listing l = listing(2, {"rose.kol", "rock.kol", "alpha.kol", "rock.bak"});
    // Entries: .., Dir0, Dir1, rock.bak, alpha.kol, rock.kol, rose.kol.
    EXPECT_EQ(next_match(l, "ro", 3), 5);
    EXPECT_EQ(next_match(l, "ro", 5), 6);
    EXPECT_EQ(next_match(l, "ro", 6), 3);  // back to the first match, never a directory
    EXPECT_EQ(next_match(l, "xy", 4), 4);  // no match: the bar stays
    // An empty search text ranges over the directories.
    EXPECT_EQ(next_match(l, "", 1), 2);
    EXPECT_EQ(next_match(l, "", 2), 0);
}

}  // namespace
}  // namespace seq::ui
