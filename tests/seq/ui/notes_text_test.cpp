// Text editing by line and column, and the date and time of the notes.
#include "seq/ui/notes_text.h"

#include <gtest/gtest.h>

namespace seq::ui {
namespace {

// Edits a string by line and column, both counted from 0, and turns a DateTime into text and back.
// The insert cases form a table and each starts from its own copy, while the delete checks share
// one string, so the later ones work on what the first left behind. Where an edit cannot be made,
// insert_text answers false and delete_text answers -1.
TEST(NotesText, InsertPadsAddsLinesAndCutsAt78) {
    struct Case {
        std::string text;
        int line, column;
        std::string chars, want;
        bool added;
    } cases[] = {
        {"abc", 0, 1, "X", "aXbc", false},
        {"abc", 0, 5, "X", "abc  X", false},
        {"abc", 2, 0, "X", "abc\n\nX", true},
        {"abc", 0, 1, "\n", "a\nbc", true},
        {std::string(78, 'a'), 0, 10, "X", std::string(10, 'a') + "X" + std::string(67, 'a'), false},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        bool added = false;
        ASSERT_TRUE(insert_text(t, c.line, c.column, c.chars, 1000, added)) << c.want;
        EXPECT_EQ(t, c.want);
        EXPECT_EQ(added, c.added) << c.want;
    }
    std::string t = "abc";
    bool added = false;
    EXPECT_FALSE(insert_text(t, 0, 0, "XY", 4, added)) << "over the limit";
    EXPECT_EQ(t, "abc");
}

TEST(NotesText, DeleteStopsAfterALineFeed) {
    std::string t = "ab\ncd";
    // Ten characters are asked for from column 1, but b and the line feed are all that go.
    EXPECT_EQ(delete_text(t, 0, 1, 10), '\n');
    EXPECT_EQ(t, "acd");
    EXPECT_EQ(delete_text(t, 0, 5, 1), -1) << "no such column";
    EXPECT_EQ(delete_text(t, 3, 0, 1), -1) << "no such line";
    EXPECT_EQ(delete_text(t, 0, 3, 1), -1) << "nothing at the text's end";
}

TEST(NotesText, DateAndTime) {
    // The day comes first: 4, 3 prints as 04/03, and 2026-03-04 parses to the same text.
    EXPECT_EQ(format_date_time({4, 3, 2026, 5, 6, 7}), "04/03/2026 05:06:07");
    DateTime t;
    EXPECT_TRUE(parse_date_time("2026-03-04 05:06:07", t));
    EXPECT_EQ(format_date_time(t), "04/03/2026 05:06:07");
    EXPECT_TRUE(parse_date_time("1999-12-31T23:59:59", t));
    for (const char* bad : {"2026-13-01 00:00:00", "2026-03-04", "2026-03-04 05:06:07x", "yesterday"})
        EXPECT_FALSE(parse_date_time(bad, t)) << bad;
}

}  // namespace
}  // namespace seq::ui
