// The viewport's plan: which surface rows a short terminal shows.
#include "platform/term/viewport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::term {
namespace {

using shared::screen::ViewLayout;

// The surface rows shown, top to bottom.
std::vector<int> rows_of(const Viewport& v) {
    // Asks the viewport row by row, so a case compares the whole picture and not just the scroll
    // value.
    std::vector<int> out;
    for (int t = 0; t < v.rows(); ++t) out.push_back(v.surface_row(t));
    return out;
}

std::vector<int> range(int from, int to) {  // from .. to inclusive
    std::vector<int> out;
    for (int r = from; r <= to; ++r) out.push_back(r);
    return out;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// kol's track views: rows 0..4 and 45..49 stay, rows 5..44 are the 40 tracks.
constexpr ViewLayout TRACKS{5, 5, 5, 1};

TEST(Viewport, KeepsTheFixedRowsAndScrollsTheFocusIntoSight) {
    // previous is the scroll in force before the call, focus a surface row or -1 for none. scroll
    // counts how many scrolling rows are hidden above the first one shown.
    struct Case {
        const char* what;
        int term_rows, area_rows;
        ViewLayout layout;
        int focus, previous;
        int scroll;
        std::vector<int> shown;
        bool above, below;
    };
    // At 24 rows the 10 fixed ones leave 14 for the tracks. Focus 44 must be the last of these: 44
    // - 13 = 31 is the first row shown, and 31 - 5 gives scroll 26. Going up, focus 20 becomes the
    // first row, so the scroll is 20 - 5 = 15. With 10 rows nothing is left for the tracks, the
    // whole surface scrolls, and 44 - 9 = 35 comes first.
    const Case cases[] = {
        {"tall enough", 50, 50, TRACKS, 44, 7, 0, range(0, 49), false, false},
        {"taller still", 60, 50, TRACKS, 44, 0, 0, range(0, 49), false, false},
        {"track 0 at 24 rows", 24, 50, TRACKS, 5, 0, 0, join(join(range(0, 4), range(5, 18)), range(45, 49)), false,
         true},
        {"track 39 at 24 rows", 24, 50, TRACKS, 44, 0, 26, join(join(range(0, 4), range(31, 44)), range(45, 49)), true,
         false},
        {"a focus in sight keeps the scroll", 24, 50, TRACKS, 35, 26, 26,
         join(join(range(0, 4), range(31, 44)), range(45, 49)), true, false},
        {"a focus above moves up to it", 24, 50, TRACKS, 20, 26, 15,
         join(join(range(0, 4), range(20, 33)), range(45, 49)), true, true},
        {"no focus: from the top", 24, 50, TRACKS, -1, 26, 0, join(join(range(0, 4), range(5, 18)), range(45, 49)),
         false, true},
        {"a focus on a fixed row keeps the scroll", 24, 50, TRACKS, 48, 12, 12,
         join(join(range(0, 4), range(17, 30)), range(45, 49)), true, true},
        {"the fixed rows fill the terminal: all scroll", 10, 50, TRACKS, 44, 0, 35, range(35, 44), true, true},
        {"a 25-row area at 24 rows", 24, 25, ViewLayout{1, 1, 23, 1}, 23, 0, 1, join(join({0}, range(2, 23)), {24}),
         true, false},
    };
    for (const Case& c : cases) {
        const Viewport v = plan_viewport(c.term_rows, c.area_rows, c.layout, c.focus, c.previous);
        EXPECT_EQ(v.scroll, c.scroll) << c.what;
        EXPECT_EQ(rows_of(v), c.shown) << c.what;
        EXPECT_EQ(v.more_above(), c.above) << c.what;
        EXPECT_EQ(v.more_below(), c.below) << c.what;
        // terminal_row must undo surface_row for every row shown, fixed or scrolling.
        for (int t = 0; t < v.rows(); ++t)
            EXPECT_EQ(v.terminal_row(v.surface_row(t)), t) << c.what << ": terminal row " << t;
    }
}

TEST(Viewport, ATallFocusShowsWhole) {
    // The focus covers surface rows 40 to 43. Bringing row 43 to terminal row 18 takes a scroll of
    // 25, which puts row 40 at 15; following the first row alone would stop at 22 and cut off the
    // other three.
    const ViewLayout layout{5, 5, 40, 4};
    const Viewport v = plan_viewport(24, 50, layout, layout.focus_row, 0);
    EXPECT_EQ(v.terminal_row(43), 18) << "the focus's last row on the last scrolling row";
    EXPECT_GE(v.terminal_row(40), 5);
}

TEST(Viewport, MarksSitOnTheFirstAndLastScrollingRows) {
    // Focus 30 from scroll 0 gives scroll 12 and shows rows 17 to 30, so rows are hidden both
    // above and below and both marks have a place.
    const Viewport v = plan_viewport(24, 50, TRACKS, 30, 0);
    EXPECT_EQ(v.up_mark_row(), 5);
    EXPECT_EQ(v.down_mark_row(), 18);
    EXPECT_EQ(v.terminal_row(4), 4);
    EXPECT_EQ(v.terminal_row(5), -1) << "scrolled away";
    EXPECT_EQ(v.terminal_row(49), 23);
    const Viewport whole = plan_viewport(50, 50, TRACKS, 30, 0);
    // With the whole surface in sight there is nothing to point to, and -1 stands for no mark.
    EXPECT_EQ(whole.up_mark_row(), -1);
    EXPECT_EQ(whole.down_mark_row(), -1);
}

}  // namespace
}  // namespace platform::term
