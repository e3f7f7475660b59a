// FM tracks through the engine, the FM driver and the emulated chip into a
// WAV file rendered in real time, then measured: the pitches in their time
// windows, a CMF bank that changes the sound, the FM metronome's clicks.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/audio/opl_renderer.h"
#include "support/audio_analysis.h"
#include "support/wav_file.h"
#include "support/pty_peer.h"
#include "rig.h"
#include "shared/fm/bank_cmf.h"
#include "support/temp_dir.h"

namespace kolm_integration {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double RATE = 48000;

using kolm_test::read_wav_left;

// Power at one frequency over [from, from + ms) (Goertzel, Hann window), per sample.
double power_at(const std::vector<double>& x, std::size_t from, double ms, double hz) {
    const std::size_t n = static_cast<std::size_t>(ms * RATE / 1000);
    if (from + n > x.size()) return 0;
    const double w = 2 * M_PI * hz / RATE, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        const double s0 = x[from + i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

double rms(const std::vector<double>& x, std::size_t from, double ms) {
    const std::size_t n = static_cast<std::size_t>(ms * RATE / 1000);
    double sum = 0;
    for (std::size_t i = from; i < from + n && i < x.size(); ++i) sum += x[i] * x[i];
    return std::sqrt(sum / n);
}

// Fundamental of [from, from + ms) by the audio tests' autocorrelation estimate.
double pitch_of(const std::vector<double>& x, std::size_t from, double ms) {
    const std::size_t n = static_cast<std::size_t>(ms * RATE / 1000);
    if (from + n > x.size()) return 0;
    return platform::audio::testing::pitch_hz(std::vector<double>(x.begin() + from, x.begin() + from + n));
}

std::size_t frame_of_ms(double ms) { return static_cast<std::size_t>(ms * RATE / 1000); }

// The first frame from `from` on where 5 ms of sound exceed `level` RMS.
std::size_t onset(const std::vector<double>& x, std::size_t from, double level) {
    for (std::size_t i = from; i + frame_of_ms(5) < x.size(); i += frame_of_ms(1))
        if (rms(x, i, 5) > level) return i;
    return x.size();
}

bool on_path(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// sox's own estimate ("Rough frequency", from zero crossings) of a stretch of
// the file, band-limited to lo..hi Hz so that overtones do not count.
double sox_rough_hz(const std::string& path, double start_s, double length_s, double lo, double hi) {
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "sox '%s' -n remix 1 trim %.3f %.3f sinc %.0f-%.0f stat 2>&1", path.c_str(),
                  start_s, length_s, lo, hi);
    FILE* p = popen(cmd, "r");
    if (!p) return 0;
    char line[256];
    double hz = 0;
    while (fgets(line, sizeof line, p))
        if (std::sscanf(line, "Rough frequency: %lf", &hz) == 1) break;
    pclose(p);
    return hz;
}

class FmWav : public ::testing::Test {
protected:
    void SetUp() override { open(nullptr); }
    void open(std::unique_ptr<platform::midi::MidiDevice> midi) {
        wav = (dir / "out.wav").string();
        platform::audio::AudioChoice choice;
        choice.output = platform::audio::AudioChoice::Output::wav;
        choice.target = wav;
        audio = std::make_unique<platform::audio::AudioSystem>(choice);
        ASSERT_TRUE(audio->sound()) << (audio->errors().empty() ? "" : audio->errors()[0]);
        audio_start = Clock::now();
        rig = std::make_unique<Rig>(std::move(midi), FmParts{&audio->chip(), &audio->mixer(), &audio->speaker()});
        ASSERT_TRUE(rig->card_present);
    }
    void TearDown() override {
        rig.reset();
        audio.reset();
        if (HasFailure()) tmp.keep();  // the WAV file shows what went wrong
    }

    // Lets the tail ring out, closes the file and reads it back.
    std::vector<double> finish(std::chrono::milliseconds tail = 300ms) {
        std::this_thread::sleep_for(tail);
        rig.reset();
        audio.reset();
        return read_wav_left(wav);
    }
    double ms_since_start(Clock::time_point t) const {
        return std::chrono::duration<double, std::milli>(t - audio_start).count();
    }

    kolm_test::TempDir tmp = kolm_test::TempDir::for_test("kolm-fm-wav");
    fs::path dir = tmp.path();
    std::string wav;
    std::unique_ptr<platform::audio::AudioSystem> audio;
    Clock::time_point audio_start;
    std::unique_ptr<Rig> rig;  // after the audio it plays into
};

constexpr int SAW_LEAD = 81;
constexpr int FLUTE = 73;
constexpr double A4 = 440.0, E5 = 659.255;

TEST_F(FmWav, TracksOnChannels17And26SoundTheirPitchesOnTime) {
    auto& song = rig->song;
    fill_track(song, 0, 2, 17, {{0, 0, 0x90, 69, 127}, {0, 150, 0x80, 69, 64}});
    fill_track(song, 1, 2, 26, {{1, 0, 0x90, 76, 127}, {1, 150, 0x80, 76, 64}});
    song.slots[0].initial_patch = SAW_LEAD;
    song.slots[1].initial_patch = FLUTE;
    rig->rt.send_all_initial_settings();  // as a pass from the top does
    EXPECT_EQ(rig->fm.channel(9).program, FLUTE);

    const auto pass = rig->run_pass(0, {.tempo = 120});
    const auto x = finish();
    ASSERT_GT(x.size(), frame_of_ms(1100));

    const double beat_ms = 192 * tick_ms(120);
    // The first note starts about when the pass did; silence before it.
    const std::size_t start = onset(x, 0, 500);
    ASSERT_LT(start, x.size());
    EXPECT_NEAR(start / RATE * 1000, ms_since_start(pass.play), 60.0);
    // (When the note came within the file's first 5 ms there is no stretch before it to measure.)
    if (start > frame_of_ms(5)) {
        EXPECT_LT(rms(x, 0, start / RATE * 1000 - 5), 50);
    }

    struct Window {
        const char* what;
        double from_ms, hz, other_hz;
    };
    const Window windows[] = {{"channel 17 at beat 0", 40, A4, E5}, {"channel 26 at beat 1", beat_ms + 40, E5, A4}};
    for (const Window& w : windows) {
        const std::size_t at = start + frame_of_ms(w.from_ms);
        EXPECT_GT(rms(x, at, 250), 500) << w.what;
        EXPECT_NEAR(pitch_of(x, at, 250), w.hz, w.hz * 0.02) << w.what;
        EXPECT_GT(power_at(x, at, 250, w.hz), 20 * power_at(x, at, 250, w.other_hz)) << w.what;
        if (on_path("sox")) {
            const double hz = sox_rough_hz(wav, at / RATE, 0.25, w.hz * 0.75, w.hz * 1.4);
            EXPECT_NEAR(hz, w.hz, w.hz * 0.05) << w.what << " (sox)";
        }
    }
    // The second note begins one beat after the first: its pitch appears there.
    const double e5_level = power_at(x, start + frame_of_ms(beat_ms + 40), 20, E5);
    std::size_t e5_start = start + frame_of_ms(beat_ms / 2);
    while (e5_start < x.size() && power_at(x, e5_start, 20, E5) < e5_level / 4) e5_start += frame_of_ms(1);
    EXPECT_NEAR((e5_start - start) / RATE * 1000, beat_ms, 30.0);
}

TEST_F(FmWav, LoadedCmfBankReplacesTheInstrument) {
    auto& song = rig->song;
    fill_track(song, 0, 1, 17, {{0, 0, 0x90, 69, 127}, {0, 150, 0x80, 69, 64}});
    song.slots[0].initial_patch = SAW_LEAD;
    rig->rt.send_all_initial_settings();
    const auto first = rig->run_pass(0, {.tempo = 120});
    std::this_thread::sleep_for(300ms);

    // A bank whose program 81 is a plain sine: the modulator silent, the
    // carrier sustained at multiple 1.
    shared::fm::FmBank bank = rig->fm.bank();
    bank[SAW_LEAD].bytes = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x05, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::string cmf = (dir / "sine.cmf").string();
    ASSERT_TRUE(shared::fm::cmf_write(cmf, bank).ok());
    const auto read = shared::fm::cmf_read(cmf, rig->fm.bank());
    ASSERT_TRUE(read.ok()) << read.detail;
    EXPECT_EQ(read.records, shared::fm::FM_BANK_SIZE);
    rig->rt.send_all_initial_settings();  // the program change that takes the new record

    const auto second = rig->run_pass(0, {.tempo = 120});
    const auto x = finish();

    const std::size_t start1 = onset(x, 0, 500);
    ASSERT_LT(start1, x.size());
    const std::size_t start2 =
        onset(x, start1 + frame_of_ms(std::chrono::duration<double, std::milli>(second.play - first.play).count() - 50),
              500);
    ASSERT_LT(start2, x.size());

    // Overtones against the fundamental: rich before, next to nothing after.
    auto overtones = [&](std::size_t at) {
        double h = 0;
        for (int k = 2; k <= 6; ++k) h += power_at(x, at, 250, k * A4);
        return h / power_at(x, at, 250, A4);
    };
    const double before = overtones(start1 + frame_of_ms(40));
    const double after = overtones(start2 + frame_of_ms(40));
    EXPECT_GT(before, 0.05) << "the saw lead has overtones";
    EXPECT_LT(after, 0.01) << "the bank's sine has none";
    EXPECT_NEAR(pitch_of(x, start2 + frame_of_ms(40), 250), A4, A4 * 0.02) << "same note, same pitch";
}

TEST_F(FmWav, FmMetronomeClicksOnEveryBeat) {
    fill_track(rig->song, 0, 4, 1, {});
    auto& settings = rig->rt.settings;
    settings.metronome = seq::engine::METRO_MIDI;
    settings.metro_bank = 1;
    const auto pass = rig->run_pass(0, {.tempo = 120, .stop_at = 4 * 192 - 20});
    const auto x = finish();

    const double beat_ms = 192 * tick_ms(120);
    // A click's onset and the quiet after it, at the card's full output level.
    const double level = 300 * platform::audio::FM_OUTPUT_GAIN;
    const std::size_t first = onset(x, 0, level);
    ASSERT_LT(first, x.size()) << "no click heard";
    EXPECT_NEAR(first / RATE * 1000, ms_since_start(pass.play), 60.0);
    for (int beat = 1; beat < 4; ++beat) {
        const std::size_t expected = first + frame_of_ms(beat * beat_ms);
        const std::size_t click = onset(x, expected - frame_of_ms(100), level);
        EXPECT_NEAR((static_cast<double>(click) - static_cast<double>(expected)) / RATE * 1000, 0.0, 25.0)
            << "click of beat " << beat;
        // Between clicks the metronome is quiet again.
        EXPECT_LT(rms(x, expected - frame_of_ms(60), 20), level) << "before beat " << beat;
    }
}

// Frequency below which half the power of [from, from + ms) lies (a
// spectrum of 50 Hz bins up to 12 kHz).
double median_hz(const std::vector<double>& x, std::size_t from, double ms) {
    std::vector<double> p;
    double total = 0;
    for (double f = 50; f <= 12000; f += 50) total += p.emplace_back(power_at(x, from, ms, f));
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
        if ((sum += p[i]) >= total / 2) return 50.0 * static_cast<double>(i + 1);
    return 12000;
}

TEST_F(FmWav, Channel26PlaysTheRhythmSectionByPitchClass) {
    auto& song = rig->song;
    // Program 127 on channel 10 switches the rhythm section on.
    fill_track(song, 0, 2, 26, {{0, 0, 0x90, 36, 127}, {0, 96, 0x80, 36, 0}, {1, 0, 0x90, 42, 127},
                                {1, 96, 0x80, 42, 0}});
    song.slots[0].initial_patch = 127;
    rig->rt.send_all_initial_settings();
    EXPECT_TRUE(rig->fm.rhythm_mode());
    rig->run_pass(0, {.tempo = 120});
    const auto x = finish();

    const double beat_ms = 192 * tick_ms(120);
    const std::size_t kick = onset(x, 0, 300);
    ASSERT_LT(kick, x.size()) << "no bass drum";
    const std::size_t hat = onset(x, kick + frame_of_ms(beat_ms - 30), 150);
    ASSERT_LT(hat, x.size()) << "no hi-hat";
    EXPECT_NEAR((static_cast<double>(hat) - static_cast<double>(kick)) / RATE * 1000, beat_ms, 30.0);
    const double kick_hz = median_hz(x, kick, 60), hat_hz = median_hz(x, hat, 60);
    EXPECT_LT(kick_hz, 300) << "the bass drum is low";
    EXPECT_GT(hat_hz, 2000) << "the hi-hat is bright";
    // Drums decay: the bass drum has faded well before the next beat.
    EXPECT_LT(rms(x, kick + frame_of_ms(beat_ms - 60), 20), rms(x, kick, 20) / 4);
}

// Without FM clicks the metronome is the speaker: a square wave at
// 1193182 / divisor Hz (the first beat of a measure higher), from tick 1
// until tick 4 — at 239 beats a minute under 4 ms, shorter than an audio
// block, and still every beep is heard, on time and as long as it is.
TEST_F(FmWav, SpeakerMetronomeBeepsInTheSound) {
    constexpr int TEMPO = 239, BEATS = 6;
    fill_track(rig->song, 0, BEATS, 1, {});
    rig->rt.settings.metronome = seq::engine::METRO_SPEAKER;
    rig->run_pass(0, {.tempo = TEMPO, .stop_at = BEATS * 192 - 20});
    const auto x = finish();

    const double beat_ms = 192 * tick_ms(TEMPO);
    std::size_t first = onset(x, 0, 1000);
    ASSERT_LT(first, x.size()) << "no beep";
    while (std::abs(x[first]) < 1000) ++first;
    for (int beat = 0; beat < BEATS; ++beat) {
        const bool bar = beat % 4 == 0;
        const double want_hz = platform::clock::PIT_HZ / (bar ? 1000.0 : 9000.0);
        const std::size_t expected = first + frame_of_ms(beat * beat_ms);
        std::size_t at = beat == 0 ? first : onset(x, expected - frame_of_ms(30), 1000);
        ASSERT_LT(at, expected + frame_of_ms(30)) << "beat " << beat << " not heard";
        while (std::abs(x[at]) < 1000) ++at;  // its first sample
        EXPECT_NEAR((static_cast<double>(at) - static_cast<double>(expected)) / RATE * 1000, 0.0, 3.0)
            << "beat " << beat;
        // The beep's extent: from its onset to its last loud sample.
        std::size_t end = at;
        for (std::size_t i = at; i < at + frame_of_ms(40) && i < x.size(); ++i)
            if (std::abs(x[i]) > 1000) end = i;
        EXPECT_NEAR((end - at) / RATE * 1000, 3 * tick_ms(TEMPO), 0.5 + 1000.0 / want_hz / 2) << "beat " << beat;
        if (bar) {  // the low beep is too short for a period count
            int flips = 0;
            for (std::size_t i = at + 1; i <= end; ++i) flips += (x[i] > 0) != (x[i - 1] > 0);
            EXPECT_NEAR(flips / 2.0 / ((end - at) / RATE), want_hz, want_hz * 0.2) << "beat " << beat;
        }
    }
}

// A keyboard on the MIDI cable plays the FM record track live, MIDI thru
// off or not: the note is heard at its transposed pitch while it is held.
class FmThru : public FmWav {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        std::string error;
        auto device = platform::midi::open_midi_device(peer.spec(), error);
        ASSERT_TRUE(device) << error;
        open(std::move(device));
    }
    PtyPeer peer;
};

TEST_F(FmThru, KeyboardNotesSoundOnTheFmRecordTrack) {
    fill_track(rig->song, 0, 1, 17, {});
    rig->song.slots[0].initial_patch = FLUTE;
    rig->song.slots[0].key_transpose = 7;  // A4 played, E5 heard
    rig->rt.send_all_initial_settings();
    rig->rt.set_record_track(0);
    rig->rt.settings.midithru = 0;
    std::this_thread::sleep_for(100ms);
    const auto pressed = Clock::now();
    peer.send({0x90, 69, 127});
    std::this_thread::sleep_for(400ms);
    peer.send({0x80, 69, 64});
    const auto x = finish();

    const std::size_t start = onset(x, 0, 500);
    ASSERT_LT(start, x.size()) << "the live note was not heard";
    EXPECT_NEAR(start / RATE * 1000, ms_since_start(pressed), 60.0);
    EXPECT_NEAR(pitch_of(x, start + frame_of_ms(40), 250), E5, E5 * 0.02);
    EXPECT_GT(power_at(x, start + frame_of_ms(40), 250, E5), 20 * power_at(x, start + frame_of_ms(40), 250, A4));
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle())), "") << "MIDI thru is off: nothing goes back out";
}

}  // namespace
}  // namespace kolm_integration
