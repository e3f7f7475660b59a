// The renderer: writes at their sample, late writes at once, mixer gains, the speaker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "support/audio_analysis.h"
#include "platform/audio/offline_renderer.h"
#include "platform/audio/opl_emulated.h"
#include "platform/audio/opl_log.h"
#include "platform/audio/write_queue.h"
#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {

using namespace testing;

std::uint64_t manual_us = 0;
std::uint64_t manual_clock() { return manual_us; }

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override {
        manual_us = 0;
        platform::clock::set_time_source(&manual_clock);
    }
    void TearDown() override { platform::clock::set_time_source(nullptr); }
};

void write_all(OplChip& chip, std::initializer_list<std::pair<int, int>> regs) {
    for (auto [r, v] : regs) chip.write(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(v));
}

// A sustained sine on voice 0 at about 440 Hz (F-number 580, block 4); the
// carrier's attenuation in 0.75 dB steps (0 is full level).
void sine_on(OplChip& chip, int carrier_attenuation = 0) {
    write_all(chip, {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, carrier_attenuation},
                     {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x05}, {0xC0, 0x00},
                     {0xA0, 0x44}, {0xB0, 0x32}});
}

// All nine voices at full level, both operators sounding (additive), each at its own pitch.
void nine_voices_at_full_level(OplChip& chip) {
    write_all(chip, {{0x01, 0x20}});
    const int slot[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};  // the modulator; its carrier is 3 above
    for (int ch = 0; ch < 9; ++ch) {
        const int m = slot[ch], c = m + 3;
        write_all(chip, {{0x20 + m, 0x21}, {0x20 + c, 0x21}, {0x40 + m, 0x00}, {0x40 + c, 0x00},
                         {0x60 + m, 0xF0}, {0x60 + c, 0xF0}, {0x80 + m, 0x00}, {0x80 + c, 0x00},
                         {0xC0 + ch, 0x01}, {0xA0 + ch, 0x44 + 23 * ch}, {0xB0 + ch, 0x31}});
    }
}

void set_mixer(OutputControls& controls, int master, int fm) {
    controls.write_mixer(0x02, static_cast<std::uint8_t>(master * 34 + 17));
    controls.write_mixer(0x06, static_cast<std::uint8_t>(fm * 2 + 17));
}

TEST(WriteQueue, FirstInFirstOutAndFull) {
    auto q = std::make_unique<WriteQueue>();
    EXPECT_EQ(q->front(), nullptr);
    for (std::size_t i = 0; i < WriteQueue::CAPACITY; ++i) ASSERT_TRUE(q->push({i, 1, 2}));
    EXPECT_FALSE(q->push({0, 0, 0})) << "full";
    for (std::size_t i = 0; i < WriteQueue::CAPACITY; ++i) {
        ASSERT_NE(q->front(), nullptr);
        ASSERT_EQ(q->front()->time_us, i);
        q->pop();
    }
    EXPECT_TRUE(q->empty());
}

class Render : public ManualClock, public ::testing::WithParamInterface<OplCoreKind> {};

TEST_P(Render, WriteLandsOnItsSampleInsideALongBlock) {
    OfflineRenderer r(GetParam(), RATE);
    manual_us = 10000;  // 10 ms: frame 480
    sine_on(r.chip());
    std::vector<std::int16_t> out = r.render(RATE / 2);  // one block of half a second
    std::size_t first = onset(out, 0, 50);
    EXPECT_GE(first, 480u);
    EXPECT_LE(first, 480u + 48) << "within 1 ms of its stamp";
    EXPECT_NEAR(pitch_hz(left(out, 4800, 20000)), 440.0, 440.0 * 0.01);
}

TEST_P(Render, LateWriteTakesEffectAtTheBlockStart) {
    OfflineRenderer r(GetParam(), RATE);
    std::vector<std::int16_t> out;
    manual_us = 100000;
    r.render_until(manual_us, out);  // 100 ms rendered
    manual_us = 50000;                // a write stamped in the past
    sine_on(r.chip());
    std::vector<std::int16_t> next = r.render(4800);
    EXPECT_LE(onset(next, 0, 50), 48u);
}

// The sine 12 dB below full level: one voice at full level would reach full
// scale at mixer 7 and 7, where the soft limit already bends it.
TEST_P(Render, MixerLevelsScaleTheFm) {
    auto level = [&](int master, int fm) {
        manual_us = 0;
        OfflineRenderer r(GetParam(), RATE);
        set_mixer(r.controls(), master, fm);
        sine_on(r.chip(), 16);
        return rms(left(r.render(9600), 4800, 9600));
    };
    double full = level(7, 7);
    EXPECT_NEAR(full, 32767 / 4 / std::sqrt(2.0), 600) << "a quarter of full scale";
    EXPECT_NEAR(level(5, 7) / full, 0.5, 0.03) << "3 dB a step";
    EXPECT_NEAR(level(5, 5) / full, 0.25, 0.02);
    EXPECT_EQ(level(0, 7), 0);
    EXPECT_EQ(level(7, 0), 0);
}

// Nine voices at full level with both mixer volumes at 7, and the speaker on
// top: far beyond full scale before the output limit. Against the same voices
// rendered quietly (mixer 1 and 1, no speaker, nothing limited), every loud
// sample keeps its sign and stays near full scale: nothing wraps round.
TEST_P(Render, FullLoadSaturatesWithoutWrapping) {
    auto render = [&](int mixer, bool speaker) {
        manual_us = 0;
        OfflineRenderer r(GetParam(), RATE);
        set_mixer(r.controls(), mixer, mixer);
        if (speaker) r.controls().speaker_on(1193);
        nine_voices_at_full_level(r.chip());
        return r.render(RATE / 4);
    };
    const std::vector<std::int16_t> quiet = render(1, false), loud = render(7, true);
    // Mixer 1 and 1 is 36 dB below 7 and 7: 2000 here is beyond 120000 there.
    std::size_t checked = 0;
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        if (std::abs(quiet[i]) < 2000) continue;
        ++checked;
        ASSERT_GT(quiet[i] > 0 ? loud[i] : -loud[i], 30000) << "sample " << i << ", quiet " << quiet[i];
    }
    EXPECT_GT(checked, quiet.size() / 10) << "the voices drive the output far beyond full scale";
}

TEST(OutputLimit, LinearBelowTheKneeThenBoundedAndRising) {
    for (float x : {0.0f, 1.0f, -1.0f, 12345.0f, -24575.0f}) EXPECT_EQ(output_limit(x), x) << x;
    for (float x : {24576.0f, 30000.0f, 32767.0f, 40000.0f, 300000.0f, 1e9f}) {
        EXPECT_LE(output_limit(x), 32767.0f) << x;
        EXPECT_EQ(output_limit(-x), -output_limit(x)) << x;
    }
    EXPECT_GT(output_limit(300000.0f), 32400.0f) << "a full chip sits near full scale";
    float previous = output_limit(23950.0f);
    for (float x = 24000.0f; x < 100000.0f; x += 50.0f) {
        const float y = output_limit(x);
        ASSERT_GE(y, previous) << x;
        ASSERT_LE(y - previous, 50.0f) << "no step at " << x;
        previous = y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, Render, ::testing::Values(OplCoreKind::nuked, OplCoreKind::fast),
                         [](const auto& info) { return std::string(opl_core_name(info.param)); });

TEST_F(ManualClock, SpeakerIsASquareWaveAtTheTimersFrequency) {
    OfflineRenderer r(OplCoreKind::nuked, RATE);
    struct Case { std::uint16_t divisor; double hz; };
    for (Case c : {Case{1193, 1000.15}, Case{9000, 132.58}, Case{0, 18.2}}) {
        r.controls().speaker_on(c.divisor);
        auto x = left(r.render(RATE), 0, RATE);
        int changes = 0;
        for (std::size_t i = 1; i < x.size(); ++i) changes += (x[i] > 0) != (x[i - 1] > 0);
        EXPECT_NEAR(changes / 2.0, c.hz, c.hz * 0.02 + 1) << "divisor " << c.divisor;
        EXPECT_GT(rms(x), 3000) << "divisor " << c.divisor;
    }
    r.controls().speaker_off();
    EXPECT_EQ(rms(left(r.render(4800), 0, 4800)), 0);
}

// A beep shorter than a block, inside one block: it sounds at its own samples
// (a metronome beep at the fastest tempo lasts under 4 ms).
TEST_F(ManualClock, SpeakerSwitchesAtItsSamples) {
    OfflineRenderer r(OplCoreKind::nuked, RATE);
    manual_us = 10000;  // frame 480
    r.controls().speaker_on(1000);
    manual_us = 12000;  // frame 576
    r.controls().speaker_off();
    const auto x = left(r.render(4800), 0, 4800);
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    EXPECT_EQ(first, 480u);
    EXPECT_EQ(last, 575u);
    EXPECT_EQ(r.controls().speaker_divisor(), 0u);
}

TEST_F(ManualClock, RegisterLogLines) {
    std::string path = ::testing::TempDir() + "kolm_opl_log_" + std::to_string(::getpid()) + ".txt";
    NullChip null;
    {
        LogChip log(path, null);
        ASSERT_TRUE(log.is_open()) << log.error();
        manual_us = 1234;
        log.write(0xB0, 0x2E);
        manual_us = 1000000;
        log.write(0x01, 0x20);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1234 B0 2E\n1000000 01 20\n");
    std::remove(path.c_str());

    LogChip bad("/nonexistent-dir/opl.log", null);
    EXPECT_FALSE(bad.is_open());
    EXPECT_NE(bad.error().find("/nonexistent-dir/opl.log"), std::string::npos);
    bad.write(0x20, 0x01);  // still passes writes on
}

}  // namespace
}  // namespace platform::audio

namespace platform::audio {
namespace {

// With no audio thread draining the queue, the writer waits once, briefly,
// and then drops without waiting: the timer thread never stalls for long.
TEST(EmulatedChipStall, WaitsOnceThenDrops) {
    auto queue = std::make_unique<WriteQueue>();
    EmulatedChip chip(*queue);
    for (std::size_t i = 0; i < WriteQueue::CAPACITY; ++i) chip.write(0x20, 1);
    EXPECT_EQ(chip.dropped(), 0u);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) chip.write(0x20, 1);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(chip.dropped(), 1000u);
    EXPECT_LT(waited, std::chrono::milliseconds(200)) << "one wait of about 20 ms, not one per write";
    queue->pop();
    chip.write(0x40, 2);  // room again: taken
    EXPECT_EQ(chip.dropped(), 1000u);
}

}  // namespace
}  // namespace platform::audio
