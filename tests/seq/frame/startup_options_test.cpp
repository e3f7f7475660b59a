// The command line: options anywhere, each counted once, unknown ones kept
// for a warning and never taken for song files.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "seq/frame/options.h"

namespace seq::frame {
namespace {

struct OptionCase {
    std::vector<std::string_view> args;
    std::string letters;              // the letters that must be given
    std::vector<std::string> files;   // song files in order
    std::vector<std::string> unknown = {};
};

TEST(Options, ParseTable) {
    const OptionCase cases[] = {
        {{}, "", {}},
        {{"a.kol"}, "", {"a.kol"}},
        {{"-s", "a.kol", "-q", "b", "c.mid"}, "sq", {"a.kol", "b", "c.mid"}},
        {{"a", "-i", "-i", "b"}, "i", {"a", "b"}},
        {{"-z", "-", "--", "a"}, "", {"a"}, {"-z", "--"}},  // unknown options are not files
        {{"-sq", "-S"}, "s", {}, {"-S"}},                   // the second character only, exactly
        {{"--verbose", "-h"}, "h", {}, {"--verbose"}},
        {{"-h", "song.kol"}, "h", {"song.kol"}},
        {{"", "x"}, "", {"x"}},
    };
    for (const auto& c : cases) {
        const Options o = Options::parse(c.args);
        std::string label;
        for (auto a : c.args) label += std::string(a) + " ";
        for (char letter : std::string("hxiysqzS-")) {
            const bool want = c.letters.find(letter) != std::string::npos;
            EXPECT_EQ(o.option_given(letter), want) << "[" << label << "] letter " << letter;
        }
        EXPECT_EQ(o.song_files(), c.files) << "[" << label << "]";
        EXPECT_EQ(o.unknown(), c.unknown) << "[" << label << "]";
    }
}

TEST(Options, SongFilesAreHandedOutOnceInOrder) {
    const char* argv[] = {"kol", "a", "-x", "b"};
    Options o = Options::parse(4, argv);
    EXPECT_TRUE(o.option_given('x'));
    EXPECT_EQ(o.next_song_file(), "a");
    EXPECT_EQ(o.next_song_file(), "b");
    EXPECT_EQ(o.next_song_file(), std::nullopt);
    EXPECT_EQ(o.next_song_file(), std::nullopt);
}

}  // namespace
}  // namespace seq::frame
