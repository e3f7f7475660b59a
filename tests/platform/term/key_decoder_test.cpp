// Key decoding from byte sequences recorded on real terminals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/key_decoder.h"

namespace platform::term {
namespace {

using namespace shared::screen;

// One row of a table: the terminal that sends the bytes, the bytes, and the keys expected from
// them in order. An empty key list means that the bytes must produce nothing.
struct Case {
    const char* terminal;
    std::string bytes;
    std::vector<KeyCode> keys;
};

// Makes a failing sequence readable in the test output. The loop variable is unsigned, so bytes
// from 0x80 up fall into the escaped branch and don't compare as negative numbers.
std::string show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x1B) out += "\\e";
        else if (c < 0x20 || c >= 0x7F) out += "\\x" + std::to_string(c);
        else out += static_cast<char>(c);
    }
    return out;
}

// Decodes a row in one go, as if no more input followed, so a lone Esc at the end counts as the
// Esc key. Rows share no state.
void check(const std::vector<Case>& cases, DecoderOptions options = {}) {
    for (const Case& c : cases) {
        auto got = KeyDecoder::decode_all(c.bytes, options);
        EXPECT_EQ(std::vector<KeyCode>(got.begin(), got.end()), c.keys) << c.terminal << ": " << show(c.bytes);
    }
}

TEST(KeyDecoder, PlainBytes) {
    // Control bytes keep their own value as key code, so 0x13 gives 19, apart from those with a
    // named key such as Tab or Enter. NUL needs the length given, because a string made from "\0"
    // alone would be empty.
    check({
        {"any", "a", {'a'}},
        {"any", "Zz9 ~", {'Z', 'z', '9', ' ', '~'}},
        {"any", "\r", {key::ENTER}},
        {"any", "\n", {key::CTRL_ENTER}},
        {"any", "\t", {key::TAB}},
        {"any", "\x01\x13\x11\x03\x1a\x16\x19", {1, 19, 17, 3, 26, 22, 25}},
        {"any", "\x7f", {key::BACKSP}},
        {"xterm", "\x08", {key::CTRL_BACKSP}},
        {"any", std::string("\0", 1), {259}},
    });
    // The first option is off here, and 0x08 then means plain Backspace, where the default makes
    // it Ctrl+Backspace.
    check({{"^H terminal", "\x08\x7f", {key::BACKSP, key::BACKSP}}}, DecoderOptions{false, true, 25});
}

// The second parameter holds the modifiers as one plus a bit sum: 2 is Shift, 3 is Alt, 5 is Ctrl.
// Shift on a cursor key is dropped, so ESC [1;2A is plain Up.
TEST(KeyDecoder, XtermCursorAndEditingKeys) {
    check({
        {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {key::UP, key::DOWN, key::RIGHT, key::LEFT}},
        {"xterm app mode", "\x1bOA\x1bOD", {key::UP, key::LEFT}},
        {"xterm", "\x1b[H\x1b[F", {key::HOME, key::END}},
        {"xterm", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", {key::CTRL_UP, key::CTRL_DOWN, key::CTRL_LEFT, key::CTRL_RIGHT}},
        {"xterm", "\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C", {key::ALT_UP, key::ALT_DOWN, key::ALT_LEFT, key::ALT_RIGHT}},
        {"xterm", "\x1b[1;5H\x1b[1;5F", {key::CTRL_HOME, key::CTRL_END}},
        {"xterm", "\x1b[1;2A", {key::UP}},
        {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key::INS, key::DEL, key::PGUP, key::PGDOWN}},
        {"xterm", "\x1b[2;5~\x1b[3;5~\x1b[5;5~\x1b[6;5~", {key::CTRL_INS, key::CTRL_DEL, key::CTRL_PGUP, key::CTRL_PGDOWN}},
        {"xterm", "\x1b[5;3~\x1b[6;3~", {key::ALT_PGUP, key::ALT_PGDOWN}},
        {"xterm", "\x1b[Z", {key::BACKTAB}},
    });
}

// For F1 to F10 the plain code is 314 plus the number, the Ctrl code 349 plus it and the Alt code
// 359 plus it. ESC [17;3~ is Alt+F6, since the numbering skips 16, and gives 365. F11 and F12
// stand outside this scheme.
TEST(KeyDecoder, FunctionKeysWithModifiers) {
    check({
        {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {315, 316, 317, 318}},
        {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {319, 320, 321, 322, 323, 324}},
        {"xterm", "\x1b[23~\x1b[24~", {key::F11, key::F12}},
        {"xterm", "\x1b[1;5P\x1b[15;5~\x1b[20;5~", {350, 354, 358}},
        {"xterm", "\x1b[1;3P\x1b[1;3S\x1b[17;3~", {360, 363, 365}},
        {"xterm", "\x1b[1;2P\x1b[23;5~\x1b[24;3~", {340, key::CTRL_F11, 396}},
        {"rxvt / vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {315, 316, 317, 318}},
        {"rxvt", "\x1b[11^\x1b[15^", {350, 354}},
        {"linux console", "\x1b[[A\x1b[[B\x1b[[E\x1b[17~", {315, 316, 319, 320}},
        {"old xterm", "\x1bO5P", {350}},
    });
}

// Meta sets the top bit of a character: 0xF8 less 0x80 is 0x78, the letter x, so it gives the same
// 301 as Esc followed by x. A terminal in UTF-8 mode sends that same 0xF8 as C3 B8. Literals such
// as "\x1b" "1" are split because the hex escape would otherwise take in the digit.
TEST(KeyDecoder, AltAsEscPrefixAndMeta) {
    check({
        {"esc prefix", "\x1bx", {301}},
        {"esc prefix", "\x1bq\x1bm", {272, 306}},
        {"esc prefix", "\x1b" "1\x1b" "9\x1b" "0", {key::MACRO1, 384, key::MACRO0}},
        {"esc prefix", "\x1bX", {301}},
        {"esc prefix", "\x1b\x7f", {270}},
        {"8-bit meta", "\xf8", {301}},
        {"UTF-8 meta", "\xc3\xb8", {301}},
        {"UTF-8 meta", "\xc2\xb1", {key::MACRO1}},
        {"rxvt alt", "\x1b\x1b[A\x1b\x1b[D", {key::ALT_UP, key::ALT_LEFT}},
        {"esc prefix on F-key", "\x1b\x1b[1;2P", {360}},
        {"esc esc", "\x1b\x1b", {key::ESC, key::ESC}},
        {"lone esc", "\x1b", {key::ESC}},
        {"esc then [ timed out", "\x1b[", {282}},
    });
    // With meta off, C3 A9 stays the letter é and comes out as 0x82. With meta on, 0xE9 less 0x80
    // would be read as Alt+i.
    check({{"no meta", "\xc3\xa9", {0x82}}}, DecoderOptions{true, false, 25});
}

// The two protocols order their numbers differently: xterm sends 27, modifier, character and a
// tilde, kitty sends character, modifier and u. Lock keys add high bits that must be ignored: 69
// is 1 + 4 + 64, Ctrl with Caps Lock on, and still gives Ctrl+A. The :3 marks a key release, which
// yields no key.
TEST(KeyDecoder, ModifyOtherKeysAndKittyProtocol) {
    check({
        {"xterm modifyOtherKeys", "\x1b[27;5;13~", {key::CTRL_ENTER}},
        {"xterm modifyOtherKeys", "\x1b[27;3;120~\x1b[27;5;97~", {301, 1}},
        {"xterm modifyOtherKeys", "\x1b[27;2;9~\x1b[27;5;127~", {key::BACKTAB, key::CTRL_BACKSP}},
        {"xterm modifyOtherKeys", "\x1b[27;3;49~", {key::MACRO1}},
        {"kitty", "\x1b[13;5u", {key::CTRL_ENTER}},
        {"kitty", "\x1b[27u", {key::ESC}},
        {"kitty", "\x1b[97;5u\x1b[120;3u\x1b[48;3u", {1, 301, key::MACRO0}},
        {"kitty", "\x1b[127;5u\x1b[127u\x1b[9;2u", {key::CTRL_BACKSP, key::BACKSP, key::BACKTAB}},
        {"kitty with locks", "\x1b[97;69u", {1}},
        {"kitty release event", "\x1b[97;5:3u", {}},
        {"kitty keypad", "\x1b[57411u\x1b[57414u", {'*', key::ENTER}},
        {"kitty", "\x1b[1;5A\x1b[13~", {key::CTRL_UP, 317}},
    });
}

// In rxvt a final ^ stands for Ctrl and a final $ for Shift. Lower-case arrows mean Ctrl after ESC
// O but Shift after ESC [, and as Shift is dropped, ESC [a is plain Up.
TEST(KeyDecoder, RxvtAndKeypadForms) {
    check({
        {"rxvt", "\x1b[7~\x1b[8~", {key::HOME, key::END}},
        {"rxvt", "\x1bOa\x1bOb\x1bOd\x1bOc", {key::CTRL_UP, key::CTRL_DOWN, key::CTRL_LEFT, key::CTRL_RIGHT}},
        {"rxvt", "\x1b[5^\x1b[6^\x1b[7^\x1b[8^", {key::CTRL_PGUP, key::CTRL_PGDOWN, key::CTRL_HOME, key::CTRL_END}},
        {"rxvt", "\x1b[2^\x1b[3^", {key::CTRL_INS, key::CTRL_DEL}},
        {"rxvt", "\x1b[a\x1b[2$", {key::UP, key::INS}},
        {"tmux", "\x1b[1~\x1b[4~", {key::HOME, key::END}},
        {"application keypad", "\x1bOj\x1bOk\x1bOm\x1bOM\x1bOo\x1bOp\x1bOy", {'*', '+', '-', key::ENTER, '/', '0', '9'}},
    });
}

// A letter right behind the junk shows where swallowing has to stop. In the broken sequence the
// control byte 0x01 ends it and is still delivered as a key of its own.
TEST(KeyDecoder, JunkIsSwallowedWhole) {
    check({
        {"device attributes reply", "\x1b[?62;22cq", {'q'}},
        {"kitty flags reply", "\x1b[?1ua", {'a'}},
        {"focus event", "\x1b[I\x1b[O", {}},
        {"unknown tilde", "\x1b[99~b", {'b'}},
        {"broken sequence", "\x1b[1;\x01", {1}},
    });
    check({{"bad UTF-8 without meta", "\xff", {}}}, DecoderOptions{true, false, 25});
}

// Times are passed in by hand, in milliseconds. Esc fed at 100 with the default timeout of 25 is
// held until 125, so an x at 115 makes Alt+x. The second Esc runs out at 225, so expire(230)
// releases it as a key and the x after it stands alone.
TEST(KeyDecoder, EscTimeoutSplitsEscFromAlt) {
    KeyDecoder d;
    d.feed("\x1b", 100);
    d.expire(110);
    EXPECT_FALSE(d.has_key()) << "within the timeout Esc may still start a sequence";
    EXPECT_EQ(d.deadline(), 125);
    d.feed("x", 115);
    EXPECT_EQ(d.pop_key(), 301);

    d.feed("\x1b", 200);
    d.expire(230);
    EXPECT_EQ(d.pop_key(), key::ESC);
    d.feed("x", 240);
    EXPECT_EQ(d.pop_key(), 'x');

    // The same wait applies inside a longer sequence: the rest comes 5 ms later and completes
    // Ctrl+Up.
    d.feed("\x1b[1;", 300);
    d.feed("5A", 305);
    EXPECT_EQ(d.pop_key(), key::CTRL_UP);
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    KeyDecoder d;
    std::string s = "\x1b[15;5~\xc3\xb8\x1b[27;5;13~";
    // One byte at a time, cutting through the escape sequences and the UTF-8 pair alike. The time
    // stays at 0 and expire() is not called, so no Esc can time out in between.
    for (std::size_t i = 0; i < s.size(); ++i) d.feed(s.substr(i, 1), 0);
    std::vector<KeyCode> got;
    while (d.has_key()) got.push_back(d.pop_key());
    EXPECT_EQ(got, (std::vector<KeyCode>{354, 301, key::CTRL_ENTER}));
}

}  // namespace
}  // namespace platform::term
