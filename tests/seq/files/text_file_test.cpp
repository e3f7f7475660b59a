// Text files into text slots: line ends, Ctrl+Z, long lines, where the lines go.
#include "seq/files/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "seq/files/text_slot.h"

namespace seq::files {
namespace {

// Checks how a text file gets into a song's text slot: raw bytes are split into lines, and the
// lines are then put in before a given line number. The splitting is tested alone on byte strings.
// The placing goes through a real file in a temporary directory and a song whose pool is created
// before its slots are set up, and is judged by the returned status and the slot's text.
TEST(TextLines, LineEndsCtrlZAndLongLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        // True when the last line has no line feed after it, as in "a\nb"; empty input leaves
        // nothing open.
        bool open;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, false},
        {"a\nb", {"a", "b"}, true},
        {"a\n\x1A" "b\n", {"a"}, false},
        {"x\ry\n", {"x\ry"}, false},  // a CR alone stays
        {std::string(100, 'z') + "\n", {std::string(78, 'z')}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        bool open = false;
        EXPECT_EQ(text_lines(c.bytes, &open), c.lines) << c.bytes;
        EXPECT_EQ(open, c.open) << c.bytes;
    }
}

class TextFile : public ::testing::Test {
protected:
    TextFile() {
        EXPECT_TRUE(song.pool.pool_create(song::POOL_RESERVED_BYTES + 200 * song::POOL_BYTES_PER_BLOCK));
        EXPECT_TRUE(song.init_slots());
    }
    std::string text() const { return std::string(slot_text(song, song::SLOT_NOTES)); }
    int read(int line, const std::string& bytes) {
        dir.write("t.txt", bytes);
        return read_text_file(song, song::SLOT_NOTES, line, (dir / "t.txt").string());
    }

    const kolm_test::TempDir dir = kolm_test::TempDir::for_test("kolm");
    song::Song song;
};

TEST_F(TextFile, InsertedBeforeTheLine) {
    ASSERT_TRUE(set_slot_text(song, song::SLOT_NOTES, "one\ntwo"));
    EXPECT_EQ(read(1, "A\r\nB"), TEXT_READ);
    EXPECT_EQ(text(), "one\nA\nB\ntwo") << "the last line gets its line feed when text follows";
    EXPECT_EQ(read(6, "C"), TEXT_READ);
    EXPECT_EQ(text(), "one\nA\nB\ntwo\n\n\nC") << "missing lines are added";
    EXPECT_EQ(read_text_file(song, song::SLOT_NOTES, 0, (dir / "none").string()), TEXT_UNREADABLE);
    EXPECT_EQ(read_text_file(song, song::SLOT_NOTES, 0, dir.path().string()), TEXT_UNREADABLE) << "a directory";
}

TEST_F(TextFile, WholeLinesUpToTheSlotsLimit) {
    std::string big;
    for (int i = 0; i < 500; ++i) big += std::string(70, 'a' + i % 26) + "\n";  // 35500 bytes
    EXPECT_EQ(read(0, big), TEXT_SLOT_FULL);
    const std::string t = text();
    EXPECT_LE(t.size() + 1, static_cast<std::size_t>(song::TEXT_SLOT_MAX_BYTES));
    // A line takes 70 letters and a line feed, 71 bytes, so a remainder would mean the last one
    // was cut.
    EXPECT_EQ(t.size() % 71, 0u) << "only whole lines";
    clear_slot_text(song, song::SLOT_NOTES);
    EXPECT_FALSE(song.pool.has_run(song::SLOT_NOTES));
    EXPECT_EQ(text(), "");
}

}  // namespace
}  // namespace seq::files
