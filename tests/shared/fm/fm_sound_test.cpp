// What the driver's writes sound like on the emulated chips, rendered offline
// against a manual clock, so every note lies exactly where it was played.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "support/audio_analysis.h"
#include "platform/audio/offline_renderer.h"
#include "platform/clock/time_base.h"
#include "shared/fm/fm_driver.h"
#include "shared/fm/fm_frequency.h"
#include "support/temp_dir.h"

namespace shared::fm {
namespace {

using namespace platform::audio;
using namespace platform::audio::testing;

std::uint64_t manual_us = 0;
std::uint64_t manual_clock() { return manual_us; }

// The emulated chip is never quite silent: released voices and the idle rhythm
// section leave a few units of envelope floor (more than 45 dB below a voice
// at full level), which the output gain lifts with everything else.
constexpr double SILENCE_RMS = 12 * FM_OUTPUT_GAIN;

double note_hz(int note) { return fm_fnumber(note) * 49716.0 / (1 << (20 - fm_block(note))); }

class FmSound : public ::testing::TestWithParam<OplCoreKind> {
protected:
    void SetUp() override {
        manual_us = 0;
        platform::clock::set_time_source(&manual_clock);
        renderer = std::make_unique<OfflineRenderer>(GetParam(), RATE);
        fm = std::make_unique<FmDriver>(renderer->chip(), &renderer->controls());
        fm->set_mixer(7, 7);  // before fm_init, as at start-up; no card yet: ignored
        fm->fm_init(true, 4);
        fm->set_mixer(7, 7);
    }
    void TearDown() override { platform::clock::set_time_source(nullptr); }

    // Moves the clock to ms and renders up to it.
    void at(double ms) {
        manual_us = static_cast<std::uint64_t>(ms * 1000);
        renderer->render_until(manual_us, out);
    }

    std::unique_ptr<OfflineRenderer> renderer;
    std::unique_ptr<FmDriver> fm;
    std::vector<std::int16_t> out;
};

TEST_P(FmSound, ScaleOnTheFirstFmChannelHasItsPitches) {
    const int scale[] = {48, 55, 60, 62, 64, 65, 67, 69, 71, 72, 84};
    for (int i = 0; i < 11; ++i) {
        at(i * 500.0);
        fm->fm_message(0x90, static_cast<std::uint8_t>(scale[i]), 110);
        at(i * 500.0 + 400);
        fm->fm_message(0x80, static_cast<std::uint8_t>(scale[i]), 0);
    }
    at(11 * 500.0 + 2000);
    for (int i = 0; i < 11; ++i) {
        auto x = left(out, frame_at_ms(i * 500.0 + 100), frame_at_ms(i * 500.0 + 350));
        double hz = pitch_hz(x);
        EXPECT_NEAR(hz, note_hz(scale[i]), note_hz(scale[i]) * 0.015) << "note " << scale[i];
        EXPECT_GT(rms(x), 300 * FM_OUTPUT_GAIN) << "note " << scale[i];
    }
    EXPECT_LT(rms(left(out, frame_at_ms(11 * 500.0 + 1500), out.size() / 2)), SILENCE_RMS) << "silence after the last note-off";
}

TEST_P(FmSound, NoteStartsAtItsSample) {
    at(250);
    fm->fm_message(0x90, 60, 127);
    at(600);
    std::size_t first = onset(out, 0, 200);
    EXPECT_GE(first, 12000u) << "nothing before the note was played";
    EXPECT_LE(first, 12000u + 96) << "sound within 2 ms of the key-on, whatever the block size";
}

TEST_P(FmSound, RhythmSectionOnChannelTen) {
    at(10);
    fm->fm_message(0xC9, 127, 0);
    const int drums[] = {36, 38, 42, 45, 46};  // bass drum, snare, hi-hat, tom, cymbal
    for (int i = 0; i < 5; ++i) {
        at(100 + i * 400.0);
        fm->fm_message(0x99, static_cast<std::uint8_t>(drums[i]), 100);
        at(100 + i * 400.0 + 150);
        fm->fm_message(0x89, static_cast<std::uint8_t>(drums[i]), 0);
    }
    at(3000);
    EXPECT_LT(rms(left(out, 0, frame_at_ms(100))), SILENCE_RMS) << "silent before the first drum";
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(rms(left(out, frame_at_ms(100 + i * 400.0), frame_at_ms(100 + i * 400.0 + 150))), 100 * FM_OUTPUT_GAIN)
            << "drum key " << drums[i];
}

TEST_P(FmSound, PanicSilencesTheChip) {
    at(0);
    for (int k = 0; k < 6; ++k) fm->fm_message(0x90, static_cast<std::uint8_t>(60 + k), 127);
    at(300);
    fm->all_off();
    at(2300);
    EXPECT_LT(rms(left(out, frame_at_ms(1800), frame_at_ms(2300))), SILENCE_RMS);
}

INSTANTIATE_TEST_SUITE_P(Cores, FmSound, ::testing::Values(OplCoreKind::nuked, OplCoreKind::fast),
                         [](const auto& info) { return std::string(opl_core_name(info.param)); });

// An independent measure of the same thing: sox's rough frequency of a sine A.
TEST(FmSoundSox, PureToneMeasuredBySox) {
    if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    manual_us = 0;
    platform::clock::set_time_source(&manual_clock);
    OfflineRenderer renderer(OplCoreKind::nuked, RATE);
    FmDriver fm(renderer.chip(), &renderer.controls());
    fm.fm_init(true, 4);
    // A sine: silent modulator, sustained carrier.
    fm.bank()[0] = FmInstrument{{0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x05, 0, 0, 0, 1, 0}};
    fm.fm_message(0xC0, 0, 0);
    fm.fm_message(0x90, 69, 127);
    std::vector<std::int16_t> out = renderer.render(RATE);
    platform::clock::set_time_source(nullptr);

    const kolm_test::TempDir tmp("kolm-fm-a");
    const std::string wav = (tmp / "a.wav").string();
    ASSERT_EQ(write_wav(wav, out, RATE), "");
    std::string cmd = "sox " + wav + " -n remix 1 trim 0.1 stat 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    double hz = 0;
    while (std::fgets(line, sizeof line, pipe))
        std::sscanf(line, "Rough frequency: %lf", &hz);
    ::pclose(pipe);
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.02) << "F-number 580 in block 4";
}

}  // namespace
}  // namespace shared::fm
