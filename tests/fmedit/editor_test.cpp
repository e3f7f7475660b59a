// The editor's keys, values and test sound, on a driver over a recording chip.
#include <gtest/gtest.h>

#include <vector>

#include "support/fm_fake_chip.h"
#include "fmedit/editor.h"
#include "shared/config/config_defaults.h"

namespace fmedit {
namespace {

namespace key = shared::screen::key;
using shared::fm::testing::RecordingChip;
using shared::screen::KeyCode;

constexpr KeyCode F2 = key::F1 + 1, F3 = key::F1 + 2, F4 = key::F1 + 3, F9 = key::F1 + 8;
constexpr KeyCode CTRL_F3 = key::CTRL_F1 + 2, CTRL_F4 = key::CTRL_F1 + 3;
constexpr KeyCode ALT_X = 301;

class EditorTest : public ::testing::Test {
protected:
    // The voice sounding on the channel, or -1.
    int sounding(int channel) const {
        for (int v = 0; v < shared::fm::FM_VOICES; ++v)
            if (fm.voice(v).state == shared::fm::FmVoiceState::sounding && fm.voice(v).channel == channel) return v;
        return -1;
    }

    EditorTest() : fm(chip), editor(fm, EditorFiles{"", "/nonexistent-kolfm-dir/out.cmf"}, "aqwsxdcvgbhnj,;", out()) {
        fm.fm_init(true, 4);
        editor.start();
        chip.take();
    }
    MidiOut out() {
        return [this](const std::uint8_t* b, std::size_t n) { sent.emplace_back(b, b + n); };
    }
    void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) editor.handle_key(k);
    }
    void type(const std::string& text) {
        for (char c : text) editor.handle_key(static_cast<unsigned char>(c));
    }
    void midi(std::initializer_list<int> bytes) {
        for (int b : bytes) editor.handle_midi_byte(static_cast<std::uint8_t>(b));
    }

    RecordingChip chip;
    shared::fm::FmDriver fm;
    std::vector<std::vector<std::uint8_t>> sent;
    Editor editor;
};

TEST_F(EditorTest, MovesWrapAndStopAsTheKeysSay) {
    struct Case { int from; KeyCode key; int to; };
    const Case instruments[] = {{0, key::UP, 130},   {130, key::DOWN, 0},     {5, key::PGUP, 0},
                                {125, key::PGDOWN, 130}, {50, key::PGUP, 40}, {50, key::CTRL_HOME, 0},
                                {50, key::CTRL_END, 130}};
    for (const Case& c : instruments) {
        keys({key::CTRL_HOME});
        for (int i = 0; i < c.from; ++i) keys({key::DOWN});
        keys({c.key});
        EXPECT_EQ(editor.instrument(), c.to) << "from " << c.from << " key " << c.key;
    }
    const Case parameters[] = {{0, key::LEFT, 27}, {27, key::RIGHT, 0}, {9, key::HOME, 0}, {9, key::END, 27},
                               {3, key::CTRL_LEFT, 26}, {5, key::CTRL_LEFT, 0}, {24, key::CTRL_RIGHT, 1},
                               {22, key::CTRL_RIGHT, 27}};
    for (const Case& c : parameters) {
        keys({key::HOME});
        for (int i = 0; i < c.from; ++i) keys({key::RIGHT});
        keys({c.key});
        EXPECT_EQ(editor.parameter(), c.to) << "from " << c.from << " key " << c.key;
    }
}

TEST_F(EditorTest, TheWindowFollowsTheCurrentInstrument) {
    EXPECT_EQ(editor.first_shown(), 0);
    keys({key::UP});  // to 130: the window starts 20 before it
    EXPECT_EQ(editor.first_shown(), 110);
    keys({key::DOWN});  // to 0, rows before it blank
    EXPECT_EQ(editor.first_shown(), -20);
    for (int i = 0; i < 19; ++i) keys({key::DOWN});
    EXPECT_EQ(editor.first_shown(), -20);  // 19 is still inside
    keys({key::DOWN});
    EXPECT_EQ(editor.first_shown(), 0);
}

TEST_F(EditorTest, ValuesChangeWithinTheirRangesAndReachTheBank) {
    // Instrument 0, parameter 0 (M: A) is 0 in the default bank.
    keys({key::F6, key::F6});
    EXPECT_EQ(editor.value(0), 1);  // F6 on A at 1 stays 1
    EXPECT_TRUE(editor.changed());
    EXPECT_EQ(editor.bank()[0].bytes[0] & 0x80, 0x80);

    keys({key::HOME});
    for (int i = 0; i < 6; ++i) keys({key::RIGHT});  // M: Lv
    type("61");
    keys({key::ENTER, key::F8});
    EXPECT_EQ(editor.value(6), 63);  // F8 on 61 gives 63
    EXPECT_EQ(editor.bank()[0].bytes[2] & 63, 63);
    keys({key::F7, key::F5});
    EXPECT_EQ(editor.value(6), 58);

    keys({key::END});  // Tr
    type("99");
    keys({key::ENTER});
    EXPECT_EQ(editor.value(TR), 48);  // typing 99 stores 48
    keys({key::ENTER});
    type("-7");
    keys({key::ENTER});
    EXPECT_EQ(editor.value(TR), -7);
    EXPECT_EQ(editor.bank()[0].bytes[12], 249);
    keys({key::ENTER, key::ESC});  // Esc keeps the value
    type("5");
    keys({key::BACKSP, key::ENTER});  // nothing left to store
    EXPECT_EQ(editor.value(TR), -7);
}

TEST_F(EditorTest, TheDrumPairsSplitTheirParametersBetweenTheirDrums) {
    keys({key::CTRL_END, key::UP});  // record 129
    keys({key::HOME, key::RIGHT, key::RIGHT, key::RIGHT});  // parameter 3: the hi-hat's K
    const auto before = editor.bank()[129];
    keys({key::F6});
    EXPECT_NE(editor.bank()[129].bytes[0], before.bytes[0]);  // the hi-hat's byte
    EXPECT_EQ(editor.bank()[129].bytes[1], before.bytes[1]);
    for (int i = 0; i < 12; ++i) keys({key::RIGHT});  // parameter 15: the snare's K
    keys({key::F6});
    EXPECT_NE(editor.bank()[129].bytes[1], before.bytes[1]);
    EXPECT_EQ(editor.test_channel(), DRUM_CHANNEL);
    EXPECT_TRUE(fm.rhythm_mode());
    keys({key::CTRL_HOME});
    EXPECT_EQ(editor.test_channel(), MELODIC_CHANNEL);
    EXPECT_FALSE(fm.rhythm_mode());
}

TEST_F(EditorTest, AChangedValueIsHeardAtOnce) {
    keys({' '});  // the default note, 64, on channel 1
    EXPECT_EQ(editor.held_note(), 64);
    EXPECT_GE(sounding(0), 0);
    chip.take();
    keys({key::END, key::F6});  // Tr + 1: the note starts again with the new record
    const auto writes = chip.take();
    const int v = sounding(0);
    ASSERT_GE(v, 0);
    EXPECT_EQ(fm.voice(v).key, 64);
    // The whole instrument was loaded again, and the note keyed on.
    EXPECT_NE(shared::fm::testing::last_value(writes, 0xC0 + v), -1) << shared::fm::testing::trace(writes);
    EXPECT_NE(shared::fm::testing::last_value(writes, 0xB0 + v) & 0x20, 0) << shared::fm::testing::trace(writes);
    keys({' '});
    EXPECT_EQ(editor.held_note(), NO_NOTE);
    EXPECT_EQ(sounding(0), -1);
}

TEST_F(EditorTest, DefaultNoteOctaveAndTestVolumeKeepTheirLimits) {
    keys({F4, F4, F3});
    EXPECT_EQ(editor.default_note(), 65);
    keys({CTRL_F4});
    EXPECT_EQ(editor.default_note(), 77);
    for (int i = 0; i < 5; ++i) keys({CTRL_F4});
    EXPECT_EQ(editor.default_note(), 125);  // + 12 only while below 116
    for (int i = 0; i < 20; ++i) keys({CTRL_F3});
    EXPECT_EQ(editor.default_note(), 5);  // only while above 11

    for (int i = 0; i < 9; ++i) type("a");
    EXPECT_EQ(editor.octave(), 11);
    EXPECT_EQ(editor.default_note(), 127);  // octave x 12, kept a MIDI note
    type(";");  // the top C of octave 11 is above 127: played at 127
    EXPECT_EQ(editor.default_note(), 127);
    for (int i = 0; i < 14; ++i) type("q");
    EXPECT_EQ(editor.octave(), 0);
    type("s");  // the second semitone key: C#
    EXPECT_EQ(editor.default_note(), 1);
    EXPECT_EQ(editor.held_note(), 1);

    EXPECT_EQ(editor.test_volume(), NO_VOLUME);
    keys({key::CTRL_UP});
    EXPECT_EQ(editor.test_volume(), 101);
    keys({key::CTRL_PGUP, key::CTRL_PGUP, key::CTRL_PGUP});
    EXPECT_EQ(editor.test_volume(), 127);
    EXPECT_EQ(fm.channel(0).volume, 127);
    keys({key::CTRL_DOWN});
    EXPECT_EQ(fm.channel(0).volume, 126);
    keys({key::DOWN});  // another instrument forgets the test volume
    EXPECT_EQ(editor.test_volume(), NO_VOLUME);
    EXPECT_EQ(fm.channel(0).volume, 127);
}

TEST_F(EditorTest, MidiInputPlaysOnTheTestChannelAndEchoesOnTheThruChannel) {
    midi({0x93, 60});  // half a note-on: nothing yet
    EXPECT_EQ(sounding(0), -1);
    midi({100});
    EXPECT_GE(sounding(0), 0);  // played on channel 1, whatever it came on
    EXPECT_EQ(sounding(3), -1);
    EXPECT_EQ(editor.default_note(), 60);
    EXPECT_TRUE(sent.empty());  // thru is off

    keys({F9, F9, F9});
    EXPECT_EQ(editor.thru_channel(), 3);
    midi({62, 0x50, 0xF8, 0xB5, 7, 90, 0xC1, 5});  // running status, a clock byte, volume, program
    EXPECT_EQ(editor.test_volume(), 90);
    const std::vector<std::vector<std::uint8_t>> echoed = {{0x92, 62, 0x50}, {0xF8}, {0xB2, 7, 90}, {0xC2, 5}};
    EXPECT_EQ(sent, echoed);
    EXPECT_EQ(fm.channel(0).program, 0);  // a program change is only echoed

    for (int i = 0; i < 14; ++i) keys({F9});
    EXPECT_EQ(editor.thru_channel(), 0);  // 16, then off
}

TEST_F(EditorTest, QuitAsksFirstAndSaysWhenTheBankChanged) {
    EXPECT_EQ(editor.handle_key(ALT_X), KeyOutcome::handled);
    EXPECT_EQ(editor.message(), "Press aX again to confirm.");
    keys({key::F6});  // another key drops the question
    EXPECT_EQ(editor.mode(), EditorMode::edit);
    EXPECT_EQ(editor.handle_key(ALT_X), KeyOutcome::handled);
    EXPECT_EQ(editor.message(), "Instruments changed and file not saved... Press aX again to confirm.");
    EXPECT_EQ(editor.handle_key(ALT_X), KeyOutcome::quit);
}

TEST_F(EditorTest, AFailedSaveKeepsTheChangedFlagAndSaysWhy) {
    keys({key::F6, F2});
    EXPECT_TRUE(editor.changed());
    EXPECT_EQ(editor.message_kind(), MessageKind::error);
    EXPECT_EQ(editor.message().rfind("Unable to save /nonexistent-kolfm-dir/out.cmf: ", 0), 0u) << editor.message();
}

TEST_F(EditorTest, F1ShowsTheHelpUntilAKeyThatDoesNothingElse) {
    keys({key::F1});
    EXPECT_EQ(editor.mode(), EditorMode::help);
    keys({key::DOWN});
    EXPECT_EQ(editor.mode(), EditorMode::edit);
    EXPECT_EQ(editor.instrument(), 0);
}

}  // namespace
}  // namespace fmedit
