/*
 * Feeds byte streams to the MIDI parser and compares the messages it cuts out of them. The table
 * test uses a fresh parser for each stream, while the last test keeps one parser over several
 * feeds to show that running status and half-finished messages live in the parser and not in the
 * call. Messages reach the tests through a callback that gets a pointer and a length, and the
 * tests copy the bytes out at once.
 */
#include "platform/midi/message_parser.h"

#include <gtest/gtest.h>

#include "recording_sink.h"

namespace platform::midi {
namespace {

using kolm_test::Bytes;
using Messages = std::vector<Bytes>;

// The parser lives for one call, so no running status leaks from one case into the next. A message
// still incomplete when the stream ends does not show up in the result.
Messages parse(const Bytes& stream, std::size_t max_sysex = 16384) {
    MessageParser parser(max_sysex);
    Messages out;
    parser.feed(stream.data(), stream.size(), [&](const std::uint8_t* b, std::size_t n) { out.emplace_back(b, b + n); });
    return out;
}

struct ParseCase {
    const char* what;
    Bytes stream;
    Messages expected;
};

TEST(MessageParser, CutsStreamsIntoWholeMessages) {
    const ParseCase cases[] = {
        {"running status expanded", {0x90, 0x40, 0x7F, 0x41, 0x00}, {{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x00}}},
        {"two-byte messages", {0xC1, 0x05, 0x06, 0xD2, 0x40}, {{0xC1, 0x05}, {0xC1, 0x06}, {0xD2, 0x40}}},
        {"real-time inside a message", {0x90, 0x40, 0xF8, 0x7F}, {{0xF8}, {0x90, 0x40, 0x7F}}},
        {"real-time inside a dump", {0xF0, 0x41, 0xFA, 0x10, 0xF7}, {{0xFA}, {0xF0, 0x41, 0x10, 0xF7}}},
        {"stray data dropped", {0x12, 0x34, 0x80, 0x40, 0x00}, {{0x80, 0x40, 0x00}}},
        {"stray end of dump dropped", {0xF7, 0xB0, 0x07, 0x64}, {{0xB0, 0x07, 0x64}}},
        {"status inside a dump closes it", {0xF0, 0x41, 0x10, 0x90, 0x40, 0x7F},
         {{0xF0, 0x41, 0x10, 0xF7}, {0x90, 0x40, 0x7F}}},
        {"system common cancels running status", {0x90, 0x40, 0x7F, 0xF3, 0x02, 0x41, 0x7F}, {{0x90, 0x40, 0x7F}, {0xF3, 0x02}}},
        {"song position and tune request", {0xF2, 0x10, 0x20, 0xF6}, {{0xF2, 0x10, 0x20}, {0xF6}}},
        {"undefined status dropped", {0xF4, 0x10, 0xF5, 0xE0, 0x00, 0x40}, {{0xE0, 0x00, 0x40}}},
        {"new status abandons a half message", {0x90, 0x40, 0xB0, 0x40, 0x7F}, {{0xB0, 0x40, 0x7F}}},
        {"dump is whole", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.stream), c.expected) << c.what;
}

TEST(MessageParser, LongDumpComesOutInPiecesThatJoinUp) {
    Bytes dump{0xF0};
    // The dump is 27 bytes long: F0, the data bytes 0 to 24, and F7. With at most 10 bytes a
    // piece, it needs at least three pieces.
    for (int i = 0; i < 25; ++i) dump.push_back(static_cast<std::uint8_t>(i));
    dump.push_back(0xF7);
    const Messages pieces = parse(dump, 10);
    // Must stop the test on failure, since front() and back() on an empty list are undefined.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces.front().front(), 0xF0);
    EXPECT_EQ(pieces.back().back(), 0xF7);
    Bytes joined;
    for (const auto& p : pieces) {
        EXPECT_LE(p.size(), 10u);
        joined.insert(joined.end(), p.begin(), p.end());
    }
    EXPECT_EQ(joined, dump);
}

TEST(MessageParser, StateCarriesAcrossWritesUntilReset) {
    MessageParser parser;
    Messages out;
    auto emit = [&](const std::uint8_t* b, std::size_t n) { out.emplace_back(b, b + n); };
    const Bytes first{0x90, 0x40}, second{0x7F, 0x41, 0x7F}, dump_start{0xF0, 0x01}, dump_end{0x02, 0xF7};
    parser.feed(first.data(), first.size(), emit);
    parser.feed(second.data(), second.size(), emit);
    parser.feed(dump_start.data(), dump_start.size(), emit);
    parser.feed(dump_end.data(), dump_end.size(), emit);
    EXPECT_EQ(out, (Messages{{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x7F}, {0xF0, 0x01, 0x02, 0xF7}}));

    out.clear();
    parser.feed(first.data(), first.size(), emit);
    // The half note 90 40 and the running status both go, so the 7F that would have completed the
    // note finds nothing to join.
    parser.reset();
    parser.feed(second.data(), second.size(), emit);  // no status left: all stray
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace platform::midi
