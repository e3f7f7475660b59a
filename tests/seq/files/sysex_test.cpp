// The librarian's files and transfers: the sysex list, a dump checked before
// it is sent, the pauses, Esc, CMF banks and the reception's time rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>

#include "seq/files/sysex_file.h"
#include "seq/files/sysex_list.h"
#include "seq/files/sysex_transfer.h"
#include "seq/files/text_slot.h"
#include "song_fixture.h"

namespace seq::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the dump scanner, the sysex list kept as text in a song slot, and the sending and
// receiving of dumps, without MIDI hardware or real waiting. The send tests write small files to a
// temporary directory and hand them to send_sysex_file, while FakeLink records the bytes and
// pauses. For reception, wait_round moves a clock of its own and feeds the scripted arrivals into
// the buffer set by arm_capture; receive_dump can follow this through capture and elapsed.
TEST(SysexScan, FindsTheMessagesAndRefusesAnUnfinishedOne) {
    std::vector<SysexSpan> m;
    // The first message runs from offset 2 to 5, so its length is 4. The 'x' and the stray 0xF7 at
    // 6 and 7 belong to no message and are skipped; the second starts at 8 with length 3.
    const Bytes two = {'h', 'i', 0xF0, 1, 2, 0xF7, 'x', 0xF7, 0xF0, 3, 0xF7, '!'};
    ASSERT_EQ(scan_sysex(two, m), SysexScan::ok);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].offset, 2u);
    EXPECT_EQ(m[0].length, 4u);
    EXPECT_EQ(m[1].offset, 8u);
    EXPECT_EQ(m[1].length, 3u);
    EXPECT_EQ(scan_sysex(Bytes{'t', 'e', 'x', 't'}, m), SysexScan::no_message);
    // One complete message does not save the file: a last 0xF0 without its 0xF7 makes the whole
    // scan fail.
    EXPECT_EQ(scan_sysex(Bytes{0xF0, 1, 0xF7, 0xF0, 2}, m), SysexScan::unfinished);
    EXPECT_TRUE(is_cmf_bank(Bytes{'C', 'T', 'M', 'F', 0}));
    EXPECT_FALSE(is_cmf_bank(Bytes{'C', 'T', 'M'}));
}

class SysexList : public files_test::SongFiles {};

TEST_F(SysexList, ItemsAreInsertedRemovedRenamedAndShortened) {
    // The name before :: is looked up among namespaces and types only, so song::Song finds the
    // namespace although the fixture has a member called song.
    song::Song& s = *song;
    EXPECT_TRUE(insert_sysex_item(s, 0, "/syx/b.syx"));
    // Inserting at 0 again pushes b.syx to index 1. The index may equal the count, which appends,
    // as with 2 next; 4 with three items is refused.
    EXPECT_TRUE(insert_sysex_item(s, 0, "C:\\SYSEX\\A.SYX"));
    EXPECT_TRUE(insert_sysex_item(s, 2, "c.syx"));
    EXPECT_FALSE(insert_sysex_item(s, 4, "far.syx"));
    // A newline separates the items in the slot's text, so a name containing one would turn into
    // two items.
    EXPECT_FALSE(insert_sysex_item(s, 0, "two\nlines"));
    EXPECT_EQ(sysex_items(s), (std::vector<std::string>{"C:\\SYSEX\\A.SYX", "/syx/b.syx", "c.syx"}));
    EXPECT_EQ(s.slots[song::SLOT_SYSEX_LIST].beats, 3);
    // Shortening drops the directory part with either separator, and the drive letter with it, so
    // both items end up as bare file names.
    EXPECT_TRUE(replace_sysex_item(s, 0, shortened_item(sysex_item(s, 0))));
    EXPECT_TRUE(replace_sysex_item(s, 1, shortened_item(sysex_item(s, 1))));
    EXPECT_EQ(shortened_item("c.syx"), "c.syx");
    EXPECT_TRUE(remove_sysex_item(s, 2));
    // The first removal left two items, so index 2 is now out of range and the same call is
    // refused.
    EXPECT_FALSE(remove_sysex_item(s, 2));
    EXPECT_EQ(slot_text(s, song::SLOT_SYSEX_LIST), "A.SYX\nb.syx\n");
    EXPECT_EQ(s.slots[song::SLOT_SYSEX_LIST].beats, 2);
}

TEST_F(SysexList, TheLimitsAreCheckedWhereItemsAreAdded) {
    song::Song& s = *song;
    std::string text;
    // Each item takes only 6 bytes, which keeps the text small, so it is the item count that
    // refuses the next insert.
    for (int i = 0; i < SYSEX_LIST_MAX_ITEMS; ++i) text += "x.syx\n";
    ASSERT_TRUE(set_slot_text(s, song::SLOT_SYSEX_LIST, text));
    EXPECT_FALSE(insert_sysex_item(s, 0, "one_more.syx"));
    EXPECT_EQ(sysex_count(s), SYSEX_LIST_MAX_ITEMS);
    // The text limit: 62 blocks.
    ASSERT_TRUE(set_slot_text(s, song::SLOT_SYSEX_LIST, std::string(song::TEXT_SLOT_MAX_BYTES - 100, 'p') + "\n"));
    // The text in place leaves 99 bytes free, but the new name needs 201 with its newline. The
    // list holds a single item, so only the text limit can refuse it, and the list must stay as it
    // was.
    EXPECT_FALSE(insert_sysex_item(s, 1, std::string(200, 'q')));
    EXPECT_EQ(sysex_count(s), 1);
}

// A link with a scripted clock and keyboard.
struct FakeLink : SysexLink {
    Bytes sent;
    std::vector<std::pair<std::size_t, std::uint32_t>> pauses;  // (bytes sent before, units)
    int esc_after_sends = -1;  // Esc is seen after this many sends
    int sends = 0;
    // The value load_cmf returns: the number of instruments loaded, or a negative number for a
    // bank that is refused.
    int cmf_result = 20;
    std::uint32_t now = 0;

    void send(std::span<const std::uint8_t> b) override {
        sent.insert(sent.end(), b.begin(), b.end());
        ++sends;
    }
    // Once the count is reached Esc stays pressed, so it does not matter how often or how late the
    // sender asks.
    bool stop_pressed() override { return esc_after_sends >= 0 && sends >= esc_after_sends; }
    bool pause(std::uint32_t units) override {
        // The pause is recorded even when Esc then cuts it short, so an empty list proves that no
        // pause was begun.
        pauses.push_back({sent.size(), units});
        return !stop_pressed();
    }
    int load_cmf(std::span<const std::uint8_t>) override { return cmf_result; }

    // Reception: the dump arrives as (time, bytes) pieces.
    std::deque<std::pair<std::uint32_t, Bytes>> arrivals;
    std::uint8_t* dest = nullptr;
    std::size_t limit = 0;
    CaptureState state;
    std::uint32_t esc_at = UINT32_MAX;
    // Arming does not reset state, so count and messages run on; a FakeLink serves one reception,
    // and each case below makes its own.
    void arm_capture(std::uint8_t* d, std::size_t l) override {
        dest = d;
        limit = l;
    }
    void disarm_capture() override { dest = nullptr; }
    CaptureState capture() override { return state; }
    std::uint32_t elapsed() override { return now; }
    // Because this is constant, the too_big result below has to come from the size limit and not
    // from an overflow reported by the link.
    bool overflowed() override { return false; }
    bool wait_round() override {
        now += 1000;  // 10 ms a round
        // A loop and not a single test, since several pieces may fall due in one round. A piece
        // arrives in the first round at or after its time.
        while (!arrivals.empty() && arrivals.front().first <= now) {
            for (std::uint8_t b : arrivals.front().second) {
                // The order of these three steps keeps both frame bytes: 0xF0 opens the message
                // before the store, and 0xF7 is stored before it closes. Bytes past the limit are
                // dropped, but the framing is still followed.
                if (b == SYSEX_START) state.inside = true;
                if (state.inside && dest && state.count < limit) dest[state.count++] = b;
                if (b == SYSEX_STOP && state.inside) {
                    state.inside = false;
                    ++state.messages;
                }
            }
            arrivals.pop_front();
        }
        return now >= esc_at;
    }
};

class SysexSend : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's directory.
    // The fixture is built anew for each test, so the files of one are gone before the next.
    SysexSend() : dir_(std::filesystem::temp_directory_path() / ("kolm-sysex-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~SysexSend() override { std::filesystem::remove_all(dir_); }
    std::string file(const std::string& name, const Bytes& bytes) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
        // Returns the bare name and not the path, so the sender has to look under dir() to find
        // the file.
        return name;
    }
    std::string dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

TEST_F(SysexSend, OnlyTheMessagesGoOutEachFollowedByThePause) {
    FakeLink link;
    const Bytes big(1000, 0x11);
    Bytes second = {0xF0};
    second.insert(second.end(), big.begin(), big.end());
    second.push_back(0xF7);
    Bytes content = {'t', 'x', 't', 0xF0, 0x43, 0x10, 0xF7, '\n'};
    content.insert(content.end(), second.begin(), second.end());
    const std::string item = file("two.syx", content);
    // The item is found under the directory when it is not where given.
    const SendResult r = send_sysex_file(dir(), item, 10000, link);
    EXPECT_EQ(r.status, SendStatus::sent);
    // The leading text and the newline between the messages are left out: 4 bytes and then 1002
    // make 1006. The pauses are therefore recorded at 4 and 1006 bytes sent, the last message
    // getting one too.
    Bytes expected = {0xF0, 0x43, 0x10, 0xF7};
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(link.sent, expected);
    ASSERT_EQ(link.pauses.size(), 2u);
    EXPECT_EQ(link.pauses[0], (std::pair<std::size_t, std::uint32_t>{4, 10000}));
    EXPECT_EQ(link.pauses[1], (std::pair<std::size_t, std::uint32_t>{expected.size(), 10000}));
}

TEST_F(SysexSend, EscInsideAMessageEndsItWithF7AndStops) {
    FakeLink link;
    Bytes dump = {0xF0};
    dump.insert(dump.end(), 3 * SEND_PIECE, 0x22);
    dump.push_back(0xF7);
    dump.insert(dump.end(), {0xF0, 1, 0xF7});
    link.esc_after_sends = 2;
    EXPECT_EQ(send_sysex_file(dir(), file("long.syx", dump), 0, link).status, SendStatus::stopped);
    // Two full pieces went out, the 0xF0 included, before Esc was seen; the one extra byte is the
    // closing 0xF7. Without it the receiving device would be left inside an open message. The
    // short second message is never begun.
    ASSERT_EQ(link.sent.size(), 2 * SEND_PIECE + 1);
    EXPECT_EQ(link.sent.front(), 0xF0);
    EXPECT_EQ(link.sent.back(), 0xF7);
    EXPECT_TRUE(link.pauses.empty());
}

// cut.syx starts with a complete message, yet nothing of it may go out: the whole file is checked
// before the first byte is sent.
TEST_F(SysexSend, BadFilesSendNothing) {
    struct Case {
        const char* name;
        Bytes bytes;
        SendStatus status;
    } cases[] = {
        {"text.syx", {'n', 'o', 'n', 'e'}, SendStatus::bad_sysex},
        {"cut.syx", {0xF0, 1, 0xF7, 0xF0, 2, 3}, SendStatus::bad_sysex},
        {"bank.cmf", {'C', 'T', 'M', 'F', 1, 1}, SendStatus::bad_cmf},
    };
    for (const Case& c : cases) {
        FakeLink link;
        link.cmf_result = -1;
        EXPECT_EQ(send_sysex_file(dir(), file(c.name, c.bytes), 0, link).status, c.status) << c.name;
        EXPECT_TRUE(link.sent.empty()) << c.name;
    }
    FakeLink link;
    EXPECT_EQ(send_sysex_file(dir(), "missing.syx", 0, link).status, SendStatus::cannot_open);
    // Four bytes are enough here because the fake link does not look at the bank. A bank goes to
    // load_cmf, so sent stays empty on success too.
    const SendResult bank = send_sysex_file(dir(), file("good.cmf", {'C', 'T', 'M', 'F'}), 0, link);
    EXPECT_EQ(bank.status, SendStatus::fm_loaded);
    EXPECT_EQ(bank.instruments, 20);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SysexSend, AStoredDosNameIsFoundUnderTheDirectory) {
    FakeLink link;
    file("a.syx", {0xF0, 5, 0xF7});
    // A path with directories in it is not found although its last part would match the file. With
    // just a drive letter before the name the file is found, and upper and lower case do not
    // matter.
    EXPECT_EQ(send_sysex_file(dir(), "C:\\SYSEX\\..\\A.SYX", 0, link).status, SendStatus::cannot_open);
    EXPECT_EQ(send_sysex_file(dir(), "C:A.SYX", 0, link).status, SendStatus::sent);
    EXPECT_EQ(link.sent, (Bytes{0xF0, 5, 0xF7}));
}

TEST(SysexReceive, ThreeMessagesWithHalfSecondGapsAreOneDump) {
    FakeLink link;
    // A second is 100000 units, as a round of 10 ms adds 1000. The silences between messages, from
    // 100000 to 150000 and from 160000 to 210000, are half a second each and stay below the gap
    // that ends a dump.
    link.arrivals = {{100000, {0xF0, 1, 0xF7}}, {150000, {0xF0, 2}}, {160000, {3, 0xF7}}, {210000, {0xF0, 4, 0xF7}}};
    Bytes dump;
    EXPECT_EQ(receive_dump(link, dump), ReceiveStatus::received);
    EXPECT_EQ(dump, (Bytes{0xF0, 1, 0xF7, 0xF0, 2, 3, 0xF7, 0xF0, 4, 0xF7}));
    // The dump ends one second after the last 0xF7.
    EXPECT_GT(link.now, 210000u + RECEIVE_GAP);
    // The clock moves in steps of 1000, so the end can only be noticed on a round; the margin
    // allows two of them.
    EXPECT_LE(link.now, 210000u + RECEIVE_GAP + 2000);
}

TEST(SysexReceive, TheTimeRules) {
    {
        FakeLink link;  // nothing within 5 s
        Bytes dump;
        EXPECT_EQ(receive_dump(link, dump), ReceiveStatus::time_out);
        EXPECT_TRUE(dump.empty());
        EXPECT_LE(link.now, RECEIVE_FIRST_WAIT + 2000);
    }
    {
        FakeLink link;  // no limit inside a message: a slow one goes on
        // The second piece comes 8.9 s after the first, longer than both the gap and the first
        // wait. Neither limit may apply while a message is open.
        link.arrivals = {{10000, {0xF0, 1}}, {900000, {2, 0xF7}}};
        Bytes dump;
        EXPECT_EQ(receive_dump(link, dump), ReceiveStatus::received);
        EXPECT_EQ(dump, (Bytes{0xF0, 1, 2, 0xF7}));
    }
    {
        FakeLink link;  // a message after more than a second of silence is not part of the dump
        // The second message comes 5000 units, or 50 ms, after the gap has run out, so the dump is
        // already closed with the first one alone.
        link.arrivals = {{10000, {0xF0, 1, 0xF7}}, {10000 + RECEIVE_GAP + 5000, {0xF0, 2, 0xF7}}};
        Bytes dump;
        EXPECT_EQ(receive_dump(link, dump), ReceiveStatus::received);
        EXPECT_EQ(dump, (Bytes{0xF0, 1, 0xF7}));
    }
    {
        FakeLink link;
        // Six bytes without an 0xF7 against a limit of 4: the size must be noticed while the
        // message is still open, because its end never comes.
        link.arrivals = {{10000, {0xF0, 1, 2, 3, 4, 5}}};
        Bytes dump;
        EXPECT_EQ(receive_dump(link, dump, 4), ReceiveStatus::too_big);
    }
    {
        FakeLink link;
        link.arrivals = {{10000, {0xF0, 1}}};
        // The message is never finished and no time limit runs inside one, so Esc is what ends
        // this wait.
        link.esc_at = 50000;
        Bytes dump;
        EXPECT_EQ(receive_dump(link, dump), ReceiveStatus::stopped);
    }
}

}  // namespace
}  // namespace seq::files
