// Register-level behaviour of the FM driver, through a recording chip.
#include "shared/fm/fm_driver.h"

#include <gtest/gtest.h>

#include "support/fm_fake_chip.h"
#include "shared/fm/fm_frequency.h"

namespace shared::fm {
namespace {

using testing::last_value;
using testing::RecordingChip;
using testing::RecordingMixer;
using testing::trace;
using testing::wrote;

// Runs the driver against a chip that logs register writes, with helpers that turn channel, key
// and value into MIDI messages. take() hands over the log and empties it, so a test calls it
// before the step it measures and compares the trace after.
class FmDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Type 4 selects the fast write mode; the reset writes are then dropped so that traces
        // begin with the test's own actions.
        fm.fm_init(true, 4);
        chip.take();
    }
    void on(int ch, int key, int vel = 127, bool live = false) {
        fm.fm_message(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
                      static_cast<std::uint8_t>(vel), live);
    }
    void off(int ch, int key) { fm.fm_message(static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 64); }
    void cc(int ch, int n, int v) {
        fm.fm_message(static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(v));
    }
    void program(int ch, int p) { fm.fm_message(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(p), 0); }
    // Free voices are passed over so that a channel and key left from an earlier note cannot
    // match. Returns -1 when the key is neither sounding nor held.
    int voice_of(int ch, int key) const {
        for (int v = 0; v < FM_VOICES; ++v)
            if (fm.voice(v).state != FmVoiceState::free && fm.voice(v).channel == ch && fm.voice(v).key == key) return v;
        return -1;
    }

    RecordingChip chip;
    RecordingMixer mixer;
    // Must stay below chip and mixer, which it takes at construction; members are built in
    // declaration order.
    FmDriver fm{chip, &mixer};
};

TEST(FmDriverInit, WriteModeFollowsCardAndType) {
    struct Case { bool present; int type; FmWriteMode mode; };
    for (Case c : {Case{false, 4, FmWriteMode::none}, Case{true, 1, FmWriteMode::slow},
                   Case{true, 3, FmWriteMode::slow}, Case{true, 4, FmWriteMode::fast}, Case{true, 6, FmWriteMode::fast}}) {
        RecordingChip chip;
        FmDriver fm(chip);
        fm.fm_init(c.present, c.type);
        EXPECT_EQ(fm.write_mode(), c.mode) << "present " << c.present << " type " << c.type;
        EXPECT_EQ(chip.writes.empty(), !c.present) << "without a card nothing reaches the chip";
        fm.fm_message(0x90, 60, 100);
        EXPECT_EQ(chip.writes.empty(), !c.present);
    }
}

TEST(FmDriverInit, ChipResetWritesEveryOperatorAndVoice) {
    RecordingChip chip;
    FmDriver fm(chip);
    fm.fm_init(true, 4);
    // 123 is 6 general writes, 18 operators times 5 registers and 9 voices times 3.
    std::vector<testing::Write> reset(chip.writes.begin(), chip.writes.begin() + 123);
    EXPECT_EQ(trace({reset.begin(), reset.begin() + 6}), "01=20 02=00 03=00 04=00 08=00 BD=C0");
    for (int op : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21})
        for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0}) EXPECT_EQ(last_value(reset, base + op), 0) << base + op;
    for (int v = 0; v < 9; ++v)
        for (int base : {0xA0, 0xB0, 0xC0}) EXPECT_EQ(last_value(reset, base + v), 0) << base + v;
    // Then program c on channel c: working copies with volume 127 on the carrier.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(fm.channel(c).program, c);
        EXPECT_EQ(fm.channel(c).volume, 127);
        EXPECT_EQ(fm.channel(c).working.bytes[3] & 0x3F, 0);
    }
}

// F-number 690 is 0x2B2: 0xB2 goes to A1, and B1 gets key-on 0x20, block 3 as 0x0C and the top
// bits 2, making 0x2E. The instrument is written before the key-on so that the attack starts with
// the right settings.
TEST_F(FmDriverTest, NoteOnLoadsTheProgramAndKeysOn) {
    on(0, 60);
    // Voice 1 first (round robin after voice 0); program 0; note 60 = block 3, F-number 690.
    EXPECT_EQ(trace(chip.take()), "C1=00 21=21 24=31 41=5A 44=00 61=E1 64=B1 81=15 84=F7 E1=00 E4=00 A1=B2 B1=2E");
    off(0, 60);
    // Key-off clears bit 0x20 and keeps block and F-number, so the release fades at the same
    // pitch.
    EXPECT_EQ(trace(chip.take()), "B1=0E");
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::free);
}

TEST_F(FmDriverTest, LevelsFromVolumeVelocityAndConnection) {
    struct Case { bool parallel; int velocity_off; int volume; int velocity; int mod; int car; };
    // Volume gives (127 - volume) / 4 in whole steps, so 64 gives 15. Velocity up to 100 adds 31 -
    // (velocity + 27) / 4, so 1 adds 24. The sum replaces the record's own level, 20 in the
    // carrier, while the top two bits stay.
    const Case cases[] = {
        {false, 0, 127, 127, 0x5A, 0x80 | 0},   // serial: the modulator keeps its own level
        {false, 0, 0, 127, 0x5A, 0x80 | 31},    // volume 0 is level 31, not silence
        {false, 0, 127, 64, 0x5A, 0x80 | 9},    // 31 - (64 + 27) / 4
        {false, 0, 64, 1, 0x5A, 0x80 | 39},     // 15 + 24
        {false, 0, 127, 101, 0x5A, 0x80 | 0},   // above 100: no velocity attenuation
        {false, 1, 127, 10, 0x5A, 0x80 | 0},    // velocity off
        {true, 0, 100, 100, 0x40 | 6, 0x80 | 6},// parallel: both levels carry the volume
        {true, 0, 127, 50, 0x40 | 12, 0x80 | 12},
    };
    for (const Case& c : cases) {
        FmInstrument r = fm.bank()[0];
        r.bytes[2] = 0x5A;
        r.bytes[3] = 0x80 | 20;
        r.bytes[10] = c.parallel ? 1 : 0;
        r.bytes[11] = static_cast<std::uint8_t>(c.velocity_off);
        fm.bank()[0] = r;
        fm.all_off();
        // The program change copies the edited record into the channel's working copy, which notes
        // play from; without it the old values would sound.
        program(0, 0);
        cc(0, 7, c.volume);
        chip.take();
        on(0, 60, c.velocity);
        auto w = chip.take();
        int v = voice_of(0, 60);
        ASSERT_GE(v, 0);
        // Modulator offset of the voice, with the carrier 3 above it. The voice moves on from case
        // to case; voice 3 has offset 8, so its levels go to 0x48 and 0x4B.
        int o = std::array{0, 1, 2, 8, 9, 10, 16, 17, 18}[v];
        EXPECT_EQ(last_value(w, 0x40 + o), c.mod) << "parallel " << c.parallel << " volume " << c.volume << " velocity " << c.velocity;
        EXPECT_EQ(last_value(w, 0x43 + o), c.car) << "parallel " << c.parallel << " volume " << c.volume << " velocity " << c.velocity;
    }
}

TEST_F(FmDriverTest, VolumeChangeRescalesSoundingVoices) {
    on(0, 60, 127);
    chip.take();
    cc(0, 7, 0);
    // Volume 0 puts the carrier at 31 (0x1F). The serial modulator is rewritten unchanged, and
    // there is no key-off, so the note goes on.
    EXPECT_EQ(trace(chip.take()), "41=5A 44=1F");
}

TEST_F(FmDriverTest, SameKeyRestartsItsVoice) {
    on(0, 60);
    chip.take();
    on(0, 60, 64);
    // The key-off has to come first, because the chip starts an attack when the key bit goes from
    // 0 to 1. The instrument is already loaded, so just the levels and pitch follow.
    EXPECT_EQ(trace(chip.take()), "B1=0E 41=5A 44=09 A1=B2 B1=2E");
    int sounding = 0;
    for (int v = 0; v < 9; ++v) sounding += fm.voice(v).state != FmVoiceState::free;
    EXPECT_EQ(sounding, 1);
}

TEST_F(FmDriverTest, TenthNoteStealsTheOldest) {
    for (int k = 0; k < 9; ++k) on(0, 60 + k);
    // Given out round robin: voices 1..8, then 0.
    EXPECT_EQ(voice_of(0, 60), 1);
    EXPECT_EQ(voice_of(0, 68), 0);
    chip.take();
    on(0, 69);
    auto w = chip.take();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(trace({w.begin(), w.begin() + 2}), "B1=0E C1=00") << "key off, then a fresh load";
    EXPECT_EQ(voice_of(0, 69), 1);
    EXPECT_EQ(voice_of(0, 60), -1);
}

TEST_F(FmDriverTest, SustainHoldsOnlyAt127) {
    cc(0, 64, 127);
    on(0, 60);
    chip.take();
    off(0, 60);
    EXPECT_TRUE(chip.take().empty());
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::held);
    cc(0, 64, 100);  // Quirk: anything but 127 is pedal up
    EXPECT_EQ(trace(chip.take()), "B1=0E");
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::free);

    cc(0, 64, 100);
    on(0, 62);
    off(0, 62);
    EXPECT_TRUE(wrote(chip.take(), 0xB2)) << "value 100 never held the note";
}

TEST_F(FmDriverTest, FreeVoiceOfTheChannelKeepsItsInstrumentUntilAProgramChange) {
    // Nine rounds visit voices 1 to 8 and then 0, so the next note returns to voice 1 with its
    // instrument still loaded.
    for (int k = 0; k < 9; ++k) {
        on(0, 60);
        off(0, 60);
    }
    chip.take();
    on(0, 60);  // back on voice 1, which holds program 0 already
    EXPECT_EQ(trace(chip.take()), "41=5A 44=00 A1=B2 B1=2E");
    off(0, 60);
    program(0, 5);
    // Nine more notes pass over every voice, so a voice that wrongly kept the old instrument would
    // show up. C0 plus the voice is written when an instrument is loaded.
    for (int k = 0; k < 9; ++k) {
        chip.take();
        on(0, 60);
        EXPECT_TRUE(wrote(chip.writes, 0xC0 + voice_of(0, 60)))
            << "note " << k << " after the program change reloads";
        off(0, 60);
    }
}

TEST_F(FmDriverTest, ProgramChangeReloadsASoundingVoiceWhenRestruck) {
    on(0, 60);
    program(0, 5);
    chip.take();
    on(0, 60);
    auto w = chip.take();
    // trace() of a single write to register 0 yields "00=XX"; substr(3) keeps the two hex digits
    // of program 5's first byte.
    EXPECT_EQ(trace({w.begin(), w.begin() + 3}), "B1=0E C1=00 21=" + trace({{0, fm.bank()[5].bytes[0]}}).substr(3));
    off(0, 60);
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::free) << "the restruck note is still found by its note-off";
}

TEST_F(FmDriverTest, ProgramChangeOnChannelZeroDoesNotLoseTheSoundingNote) {
    on(0, 60);
    program(0, 3);
    chip.take();
    off(0, 60);
    EXPECT_EQ(trace(chip.take()), "B1=0E");
}

TEST_F(FmDriverTest, TranspositionOfTheProgram) {
    fm.bank()[7].bytes[12] = 0xF4;  // -12
    program(2, 7);
    chip.take();
    on(2, 72);
    auto w = chip.take();
    EXPECT_EQ(last_value(w, 0xA1), 0xB2);
    EXPECT_EQ(last_value(w, 0xB1), 0x2E) << "sounds as note 60";
    off(2, 72);  // the note-off names the key as played
    EXPECT_EQ(trace(chip.take()), "B1=0E");
}

TEST_F(FmDriverTest, NotesOutsideTheTableTakeNoVoice) {
    fm.bank()[0].bytes[12] = 48;
    program(0, 0);
    chip.take();
    // 70 + 48 is 118, which has no pitch entry. The voice next in turn must stay unclaimed, or it
    // would be lost to a note that never sounded.
    on(0, 70);  // 118
    auto w = chip.take();
    EXPECT_FALSE(wrote(w, 0xA1));
    EXPECT_FALSE(wrote(w, 0xB1));
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::free);
    EXPECT_EQ(fm.voice(1).channel, FM_NO_CHANNEL);
}

TEST_F(FmDriverTest, LowestNotesStopAgain) {
    // Notes 0..6 have block 0 and F-number below 256: a key-off value of 0.
    on(0, 5);
    // Key 5 has F-number 0xE5 in block 0, so B1 is just the key bit. Key-off then writes 0, which
    // is why a voice's state cannot be judged from that register value.
    EXPECT_EQ(trace({chip.writes.end() - 2, chip.writes.end()}), "A1=E5 B1=20");
    EXPECT_EQ(fm.voice(1).state, FmVoiceState::sounding);
    chip.take();
    off(0, 5);
    EXPECT_EQ(trace(chip.take()), "B1=00");
}

TEST_F(FmDriverTest, NoteOnWithVelocityZeroIsANoteOff) {
    on(0, 60);
    chip.take();
    on(0, 60, 0);
    EXPECT_EQ(trace(chip.take()), "B1=0E");
}

TEST_F(FmDriverTest, OtherMessagesAreIgnored) {
    on(0, 60);
    chip.take();
    fm.fm_message(0xE0, 0, 100);  // bender
    fm.fm_message(0xD0, 50, 0);   // aftertouch
    fm.fm_message(0xA0, 60, 50);  // key pressure
    cc(0, 1, 100);                // modulation wheel
    EXPECT_TRUE(chip.take().empty());
}

TEST_F(FmDriverTest, SilencingByChannelLiveAndPanic) {
    on(0, 60, 100, true);   // voice 1, live
    on(0, 62, 100, false);  // voice 2
    on(1, 64, 100, false);  // voice 3
    chip.take();
    fm.release_live();
    EXPECT_EQ(trace(chip.take()), "B1=0E");
    fm.all_notes_off_channel(1);
    EXPECT_EQ(trace(chip.take()), "B3=11");
    on(3, 65);
    int v = voice_of(3, 65);
    chip.take();
    fm.all_off();
    EXPECT_EQ(trace(chip.take()), "B2=11 B" + std::to_string(v) + "=11") << "panic keys off what sounds";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fm.voice(i).state, FmVoiceState::free);
}

TEST_F(FmDriverTest, SetMixerScalesTheCardRegisters) {
    fm.set_mixer(5, 5);
    // A level n from 0 to 7 becomes 2n + 1: 5 gives 0xB, written to both halves of register 02 and
    // to the low half of 06 below a fixed 1. For 8, bits 0-2 are 0, giving 0x11.
    EXPECT_EQ(trace(mixer.writes), "02=BB 06=1B");
    mixer.writes.clear();
    fm.set_mixer(15, 8);  // only bits 0-2 count
    EXPECT_EQ(trace(mixer.writes), "02=FF 06=11");

    // At start-up the mixer is set before fm_init chooses the write mode.
    RecordingChip other;
    RecordingMixer early;
    FmDriver starting(other, &early);
    starting.set_mixer(3, 4);
    EXPECT_EQ(trace(early.writes), "02=77 06=19");
    FmDriver absent(other, nullptr);  // no card: no mixer
    absent.set_mixer(5, 5);
}

TEST_F(FmDriverTest, AgesStayInOrderUnderALongHeldNote) {
    on(0, 30);  // a drone
    for (int i = 0; i < 150; ++i) {
        on(0, 40 + i % 8);
        off(0, 40 + i % 8);
    }
    for (int k = 0; k < 8; ++k) on(0, 50 + k);  // every voice busy
    off(0, 30);                                 // the drone ends: the oldest is now key 50
    on(0, 60);                                  // takes the drone's voice
    on(0, 61);                                  // must steal key 50, not the newest note
    EXPECT_EQ(voice_of(0, 50), -1);
    EXPECT_NE(voice_of(0, 60), -1);
    EXPECT_NE(voice_of(0, 61), -1);
}

// --- rhythm section ---------------------------------------------------------------

TEST_F(FmDriverTest, RhythmOnWritesDrumPitchesAndRecords) {
    program(9, 127);
    EXPECT_EQ(trace(chip.take()),
              "A6=E8 B6=03 A7=34 B7=07 A8=6C B8=07 BD=E0 "
              "C6=01 30=06 33=02 50=00 53=00 70=EA 73=EA 90=F5 93=F5 F0=00 F3=00 "
              "31=06 34=00 51=06 54=00 71=B8 74=F7 91=3F 94=F6 F1=01 F4=02 "
              "32=D2 35=C3 52=00 55=0E 72=F7 75=C5 92=86 95=B7 F2=00 F5=00");
    EXPECT_TRUE(fm.rhythm_mode());
    EXPECT_EQ(fm.melodic_voices(), 6);
    // Six notes fill voices 0 to 5; the seventh must steal from among them, not spill into voices
    // 6 to 8, which the drums now own.
    for (int k = 0; k < 6; ++k) on(0, 60 + k);
    on(0, 70);
    for (int v = 6; v < 9; ++v) EXPECT_EQ(fm.voice(v).state, FmVoiceState::free) << "drum voice " << v;

    chip.take();
    program(9, 0);
    EXPECT_EQ(trace(chip.take()), "BD=C0");
    EXPECT_FALSE(fm.rhythm_mode());
    EXPECT_EQ(fm.melodic_voices(), 9);
}

TEST_F(FmDriverTest, DrumOfEachPitchClass) {
    program(9, 127);
    struct Case { int pitch_class; int bit; int voice; };
    const Case cases[] = {{0, 0x10, 6}, {1, 0x08, 7}, {2, 0x08, 7}, {3, 0x08, 7}, {4, 0x08, 7}, {5, 0x04, 8},
                          {6, 0x01, 7}, {7, 0x04, 8}, {8, 0x01, 7}, {9, 0x04, 8}, {10, 0x02, 8}, {11, 0x04, 8}};
    for (const Case& c : cases) {
        chip.take();
        // Class 1 gives key 49, class 11 gives 59 and class 0 gives 60.
        int key = 49 + ((c.pitch_class - 1 + 12) % 12);  // keys 48..59
        on(9, key, 1);
        auto pitch = fm_pitch(key);
        char expect[64];
        // The pitch goes out without a key bit; the drum starts through its bit in BD. Key 60
        // gives A6=B2 B6=0E BD=F0.
        std::snprintf(expect, sizeof expect, "A%d=%02X B%d=%02X BD=%02X", c.voice, pitch->low, c.voice, pitch->high,
                      0xE0 | c.bit);
        EXPECT_EQ(trace(chip.take()), expect) << "key " << key;
        off(9, key);
        EXPECT_EQ(trace(chip.take()), "BD=E0") << "key " << key;
    }
}

TEST_F(FmDriverTest, DrumVolumeKeepsKeyScaleBits) {
    fm.bank()[FM_HIHAT_SNARE].bytes[2] = 0x86;
    program(9, 127);
    chip.take();
    cc(9, 7, 100);
    // Volume 100 sets level 13 (0x0D) in the six drum operators. The hi-hat's 0x86 keeps its top
    // bits 0x80 and loses its own level 6, giving 0x8D.
    EXPECT_EQ(trace(chip.take()), "50=0D 51=8D 52=0D 53=0D 54=0D 55=0D");
    cc(9, 64, 127);  // ignored in rhythm mode
    program(9, 127);
    EXPECT_TRUE(chip.take().empty());
}

TEST_F(FmDriverTest, HighDrumKeysSoundWithoutAPitchWrite) {
    program(9, 127);
    chip.take();
    on(9, 120);  // pitch class 0: bass drum; no table entry
    EXPECT_EQ(trace(chip.take()), "BD=F0");
}

// 45 + 25 is 70 and 50 + 25 is 75; both stop at 63, because anything more would run into the key
// scale bits above the level.
TEST_F(FmDriverTest, DrumLevelsSaturate) {
    FmInstrument& bd = fm.bank()[FM_BASS_DRUM];
    bd.bytes[11] = 0;           // velocity counts: reload_drums plays it at velocity 0, 25 steps down
    bd.bytes[2] = 0x40 | 45;    // parallel, so both levels are scaled
    bd.bytes[3] = 0xC0 | 50;
    program(9, 127);
    auto w = chip.take();
    EXPECT_EQ(last_value(w, 0x50), 0x40 | 63);
    EXPECT_EQ(last_value(w, 0x53), 0xC0 | 63);
}

TEST_F(FmDriverTest, RhythmModeFreesItsVoicesForLater) {
    for (int k = 0; k < 9; ++k) on(0, 60 + k);
    // Rhythm mode takes voices 6 to 8 away from melodic notes still playing there, so three of the
    // note-offs below name notes that have already lost their voice.
    program(9, 127);
    program(9, 0);
    for (int k = 0; k < 9; ++k) off(0, 60 + k);
    for (int v = 0; v < 9; ++v) EXPECT_EQ(fm.voice(v).state, FmVoiceState::free) << "voice " << v;
    chip.take();
    for (int k = 0; k < 9; ++k) on(0, 70 + k);
    for (int k = 0; k < 9; ++k) EXPECT_NE(voice_of(0, 70 + k), -1) << "all nine voices are free again";
    // The drum records overwrote these voices' operators, so without a reload the notes would play
    // with drum settings.
    for (int v = 6; v < 9; ++v) EXPECT_TRUE(wrote(chip.writes, 0xC0 + v)) << "former drum voice " << v << " loads its instrument";
}

TEST_F(FmDriverTest, AllOffSilencesDrums) {
    program(9, 127);
    on(9, 36);
    chip.take();
    fm.all_off();
    EXPECT_EQ(trace(chip.take()), "BD=E0");
    // The drum bits are cleared while 0x20 stays, so panic does not leave rhythm mode.
    EXPECT_EQ(fm.rhythm_flags(), 0x20);
}

}  // namespace
}  // namespace shared::fm
