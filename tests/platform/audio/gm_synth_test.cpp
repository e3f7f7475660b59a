// The built-in synthesizer: what the port sends, sounded at its stamped
// sample beside the FM, silent while something listens in auto mode.

#include "platform/audio/gm_synth.h"

#include <gtest/gtest.h>

#include "support/audio_analysis.h"
#include "platform/audio/offline_renderer.h"
#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

using namespace testing;

// The time source is a plain function without a context argument, so the time it returns lives in
// a variable at namespace scope. It stands still until a test moves it, which makes each stamp
// exact.
std::uint64_t manual_us = 0;
std::uint64_t manual_clock() { return manual_us; }

// The small General MIDI SoundFont the tests install.
constexpr char TEST_FONT[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class Synth : public ::testing::Test {
protected:
    // The tests share manual_us, so it goes back to 0 before the clock is installed.
    void SetUp() override {
        manual_us = 0;
        platform::clock::set_time_source(&manual_clock);
    }
    void TearDown() override { platform::clock::set_time_source(nullptr); }

    std::unique_ptr<GmSynth> open(SynthMode mode) {
        std::string error;
        auto s = GmSynth::open(TEST_FONT, RATE, mode, error);
        EXPECT_NE(s, nullptr) << error;
        return s;
    }
    // Hands over one run of raw MIDI bytes, stamped with the current manual time; `listened` tells
    // the synthesizer whether something else is receiving the port.
    static void send(GmSynth& s, std::initializer_list<std::uint8_t> bytes, bool listened = false) {
        const std::vector<std::uint8_t> b(bytes);
        s.on_output(b.data(), b.size(), listened);
    }
};

void full_volume(OfflineRenderer& r) {
    // Multiplying by 34 (0x22) puts a level from 0 to 7 into bits 1 to 3 of both nibbles, and 17
    // (0x11) sets the lowest bit of each: 7 gives 0xFF. The FM level fills the low nibble only,
    // giving 0x1F.
    r.controls().write_mixer(0x02, 7 * 34 + 17);
    r.controls().write_mixer(0x06, 7 * 2 + 17);
}

TEST_F(Synth, ANoteSoundsFromItsStampedSampleAtItsPitch) {
    OfflineRenderer r(OplCoreKind::nuked, RATE);
    full_volume(r);
    auto s = open(SynthMode::on);
    // The renderer gets a plain pointer while `s` keeps ownership, so `s` must live through each
    // render call.
    r.set_layer(s.get());
    manual_us = 100000;                  // 100 ms
    send(*s, {0xC0, 80});                // square lead: no attack to speak of
    send(*s, {0x90, 69, 110});           // A4, running status for the next
    manual_us = 600000;
    send(*s, {69, 0});                   // note off as velocity 0 under running status
    // Everything was sent before a single frame is rendered, so only the stamps can place the note
    // inside the block.
    const auto out = r.render(RATE);     // one second in one block

    EXPECT_LT(rms(left(out, 0, frame_at_ms(99))), 1.0) << "silent before its stamp";
    EXPECT_NEAR(static_cast<double>(onset(out, 0, 30)), static_cast<double>(frame_at_ms(100)), frame_at_ms(3));
    EXPECT_GT(rms(left(out, frame_at_ms(150), frame_at_ms(500))), 300.0);
    EXPECT_NEAR(pitch_hz(left(out, frame_at_ms(200), frame_at_ms(400)), 100, 2000), 440.0, 5.0);
}

TEST_F(Synth, AutoFallsSilentWhileSomethingListens) {
    OfflineRenderer r(OplCoreKind::nuked, RATE);
    full_volume(r);
    auto s = open(SynthMode::auto_);
    r.set_layer(s.get());
    send(*s, {0x90, 60, 100});
    EXPECT_TRUE(s->sounding());
    // Frames and manual time must advance together: RATE / 4 reaches 250 ms, where the next stamp
    // lies, and the RATE / 2 after it reaches 750 ms.
    const auto before = r.render(RATE / 4);
    EXPECT_GT(rms(left(before, frame_at_ms(50), frame_at_ms(250))), 300.0);

    // A synthesizer connects: the held note stops at once, and nothing new sounds.
    manual_us = 250000;
    send(*s, {0x90, 64, 100}, true);
    EXPECT_FALSE(s->sounding());
    const auto during = r.render(RATE / 2);
    // The first 100 ms are left out so that the tail of the stopped note may die away.
    EXPECT_LT(rms(left(during, frame_at_ms(100), frame_at_ms(500))), 30.0);

    // It disconnects: the next notes sound again.
    manual_us = 750000;
    send(*s, {0x90, 67, 100}, false);
    EXPECT_TRUE(s->sounding());
    const auto after = r.render(RATE / 2);
    EXPECT_GT(rms(left(after, frame_at_ms(50), frame_at_ms(400))), 300.0);
}

TEST_F(Synth, TheMasterVolumeScalesItAndTheFmVolumeDoesNot) {
    double level[2];
    for (int quiet = 0; quiet < 2; ++quiet) {
        manual_us = 0;
        OfflineRenderer r(OplCoreKind::nuked, RATE);
        r.controls().write_mixer(0x02, static_cast<std::uint8_t>((quiet ? 3 : 7) * 34 + 17));
        // The FM level moves the opposite way, from 0 to 7, as the master drops from 7 to 3. If it
        // acted on the synthesizer, the first pass would be silenced and the ratio below far off.
        r.controls().write_mixer(0x06, static_cast<std::uint8_t>((quiet ? 7 : 0) * 2 + 17));
        auto s = open(SynthMode::on);
        r.set_layer(s.get());
        send(*s, {0x90, 60, 100});
        level[quiet] = rms(left(r.render(RATE / 2), frame_at_ms(50), frame_at_ms(450)));
    }
    // Four steps of 3 dB make -12 dB, about a quarter of the amplitude.
    EXPECT_NEAR(20 * std::log10(level[1] / level[0]), -12.0, 1.0) << "four mixer steps of 3 dB";
}

TEST_F(Synth, AMissingSoundFontIsSaid) {
    std::string error;
    EXPECT_EQ(GmSynth::open("/nonexistent/font.sf2", RATE, SynthMode::on, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.sf2"), std::string::npos) << error;
    // A text file instead of a missing path, so that the content has to be refused.
    const std::string text_file = std::string(KOLM_DATA_DIR) + "/../README.md";
    EXPECT_EQ(GmSynth::open(text_file, RATE, SynthMode::on, error), nullptr) << "not a SoundFont";
    EXPECT_EQ(GmSynth::open("", RATE, SynthMode::on, error), nullptr);
    EXPECT_NE(error.find("KOLMSOUNDFONT"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::audio
