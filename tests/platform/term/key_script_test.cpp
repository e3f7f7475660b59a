// Key scripts: parsing, one key per read, directives and their hooks, the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/scripted_keys.h"
#include "shared/screen/keyboard.h"

namespace platform::term {
namespace {

using namespace shared::screen;

// For scripts expected to be valid. A parse error is reported with its line and message, and the
// items are returned all the same, so the caller's own checks still run.
std::vector<ScriptItem> parse(const std::string& text) {
    std::vector<ScriptItem> items;
    ScriptError e;
    EXPECT_TRUE(parse_key_script(text, items, e)) << text << ": line " << e.line << ": " << e.message;
    return items;
}

std::vector<KeyCode> keys_of(const std::vector<ScriptItem>& items) {
    std::vector<KeyCode> out;
    for (const auto& i : items)
        if (i.kind == ScriptItem::Kind::key) out.push_back(i.key);
    return out;
}

TEST(KeyScript, TokensGiveKeyCodes) {
    // Bare numbers are key codes as they stand, but -1 adds no key. Brackets make a single
    // character literal, so [1] gives '1' and not code 1. Text from # to the end of the line is
    // dropped, which leaves only ESC, 27, in that case. The three UTF-8 bytes in the last case
    // become one code.
    struct Case {
        std::string text;
        std::vector<KeyCode> keys;
    } cases[] = {
        {"UP ^LEFT aX F10 MACRO1 ^BACKSP", {328, 371, 301, 324, 376, 639}},
        {"\"ab c\"", {'a', 'b', ' ', 'c'}},
        {"\"say \\\"hi\\\"\"", {'s', 'a', 'y', ' ', '"', 'h', 'i', '"'}},
        {"13 276 -1", {13, 276}},
        {"y Y ^Y [;] [1]", {'y', 'Y', 25, ';', '1'}},
        {"# a comment ENTER\nESC # trailing\n", {27}},
        {"\"\xe2\x96\x84\"", {0xDC}},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(parse(c.text)), c.keys) << c.text;
}

TEST(KeyScript, Directives) {
    auto items = parse("@wait 250 @idle\n@snap main-1 @save take.2\n@midi 90 3C 64 80 3c00\nENTER");
    // Four directives on the first two lines, the @midi line and ENTER make six items.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].kind, ScriptItem::Kind::wait);
    EXPECT_EQ(items[0].ms, 250);
    EXPECT_EQ(items[1].kind, ScriptItem::Kind::idle);
    EXPECT_EQ(items[2].name, "main-1");
    EXPECT_EQ(items[3].kind, ScriptItem::Kind::save);
    // Hex digits are taken in pairs, with or without a space between them: 3c00 gives 3C 00.
    EXPECT_EQ(items[4].bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}));
    // Three line breaks come before ENTER, and lines count from 1.
    EXPECT_EQ(items[5].line, 4);
}

TEST(KeyScript, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"UP\nFOO", 2},          {"\"open", 1},        {"@wait", 1},          {"@wait x", 1},
        {"@snap ../etc/x", 1},   {"@shot", 1},   {"@save a/b", 1},     {"@snap .hidden", 1},  {"@midi 9", 1},
        {"@midi", 1},            {"@bogus", 1},        {"\n\n99999999", 3},
    };
    for (const Case& c : cases) {
        std::vector<ScriptItem> items;
        ScriptError e;
        EXPECT_FALSE(parse_key_script(c.text, items, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_FALSE(e.message.empty());
    }
}

// A terminal stand-in behind the script.
class Typed : public KeySource {
public:
    std::vector<KeyCode> keys;
    bool key_ready() override { return !keys.empty(); }
    KeyCode take_key() override {
        if (keys.empty()) return NO_KEY;
        KeyCode k = keys.front();
        keys.erase(keys.begin());
        return k;
    }
    // Answers at once whatever the time limit, so a test cannot hang on it.
    bool wait_for_key(int) override { return key_ready(); }
    // Stays false even with no keys left, as a terminal's user could still type.
    bool ended() const override { return false; }
};

TEST(ScriptedKeys, OneKeyPerReadThenTheTerminal) {
    Typed terminal;
    terminal.keys = {'t'};
    ScriptedKeySource src(parse("a b"), &terminal);
    Keyboard kb(src);
    EXPECT_EQ(kb.wait_key(false), 'a') << "script keys are not typeahead";
    EXPECT_EQ(kb.drain_keys(), 'b') << "drain hands over one script key";
    EXPECT_TRUE(src.script_done());
    // The 't' was there from the start, but it comes through only after the script's keys are
    // gone.
    EXPECT_EQ(kb.wait_key(true), 't');
    // The script is done, but the terminal behind it has not ended, so the combined source has not
    // either.
    EXPECT_FALSE(src.ended());
}

TEST(ScriptedKeys, WithoutTerminalInputEnds) {
    ScriptedKeySource src(parse("a"), nullptr);
    Keyboard kb(src);
    EXPECT_EQ(kb.wait_key(), 'a');
    EXPECT_TRUE(src.ended());
    // The two reads tell the end differently: the waiting one returns NO_MORE_KEYS, while the poll
    // says only that there is no key now.
    EXPECT_EQ(kb.wait_key(), NO_MORE_KEYS);
    EXPECT_EQ(kb.poll_key(), NO_KEY);
}

TEST(ScriptedKeys, WaitHoldsTheNextKey) {
    std::int64_t now = 1000;
    ScriptedKeySource src(parse("@wait 50 x"), nullptr);
    src.set_clock([&] { return now; });
    // The wait is measured from the clock's 1000, so with 50 ms to go 1049 is still too early and
    // 1050 is enough.
    EXPECT_FALSE(src.key_ready());
    now = 1049;
    EXPECT_FALSE(src.key_ready());
    now = 1050;
    EXPECT_TRUE(src.key_ready());
    EXPECT_EQ(src.take_key(), 'x');
}

TEST(ScriptedKeys, RealWaitSleepsInsteadOfSpinning) {
    ScriptedKeySource src(parse("@wait 30 x"), nullptr);
    auto t0 = std::chrono::steady_clock::now();
    // Uses the real clock. The 30 ms wait fits into the 1000 ms allowed, so the call must come
    // back with the key ready and not time out.
    EXPECT_TRUE(src.wait_for_key(1000));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

TEST(ScriptedKeys, DirectivesRunThroughTheirHooksWhenIdle) {
    ScriptedKeySource src(parse("@snap one @midi F8 @save song x @idle y"), nullptr);
    std::vector<std::string> log;
    bool idle = false;
    src.set_idle_hook([&] { return idle; });
    src.set_snap_hook([&](const std::string& n) { log.push_back("snap " + n); });
    src.set_save_hook([&](const std::string& n) { log.push_back("save " + n); });
    src.set_midi_hook([&](std::span<const std::uint8_t> b) { log.push_back("midi " + std::to_string(b[0])); });
    EXPECT_FALSE(src.key_ready()) << "a pass is running: the snap waits";
    EXPECT_TRUE(log.empty());
    idle = true;
    // A single query runs each directive that stands before the next key, in script order, and
    // then reports x. The hook gets F8 as 248.
    EXPECT_TRUE(src.key_ready());
    EXPECT_EQ(log, (std::vector<std::string>{"snap one", "midi 248", "save song"}));
    EXPECT_EQ(src.take_key(), 'x');
    idle = false;
    // The @idle before y holds the key back until the idle hook says true.
    EXPECT_FALSE(src.key_ready());
    idle = true;
    EXPECT_EQ(src.take_key(), 'y');
}

TEST(ScriptedKeys, AShotDumpsAtOnceWhileAPassRuns) {
    ScriptedKeySource src(parse("@shot playing @snap after x"), nullptr);
    std::vector<std::string> log;
    bool idle = false;
    src.set_idle_hook([&] { return idle; });
    src.set_snap_hook([&](const std::string& n) { log.push_back(n); });
    EXPECT_FALSE(src.key_ready());
    EXPECT_EQ(log, (std::vector<std::string>{"playing"})) << "the shot went, the snap waits";
    idle = true;
    // Called without asking key_ready first: taking a key runs the pending snap itself before it
    // gives x.
    EXPECT_EQ(src.take_key(), 'x');
    EXPECT_EQ(log, (std::vector<std::string>{"playing", "after"}));
}

TEST(ScriptedKeys, DirectivesWithoutHooksAreSkipped) {
    ScriptedKeySource src(parse("@snap a @save b @midi 90 @idle z"), nullptr);
    // With no idle hook set, @idle counts as met; otherwise z would never come.
    EXPECT_EQ(src.take_key(), 'z');
}

}  // namespace
}  // namespace platform::term
