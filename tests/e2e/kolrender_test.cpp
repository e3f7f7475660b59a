// kolrender end to end: a song through the engine into FM and the built-in
// synthesizer, written faster than real time as WAV or FLAC.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/audio_analysis.h"
#include "support/wav_file.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

namespace fs = std::filesystem;
using platform::audio::testing::pitch_hz;

// A double, so that dividing a sample count by it gives fractions of a second instead of whole
// ones.
constexpr double RATE = 48000;
constexpr char TEST_FONT[] = "KOLMSOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string kolrender_path() { return KOLM_BIN_DIR "/kolrender"; }

// Runs kolrender inside the scratch directory, so the output and song names in args can be
// relative. The output name comes first, then the song; the exit status and the printed text come
// back for the caller to check.
RunResult render(const Scratch& dir, std::vector<std::string> args) {
    RunSpec spec;
    spec.program = kolrender_path();
    spec.args = std::move(args);
    spec.cwd = dir.dir().string();
    spec.env = {TEST_FONT};
    return run(spec);
}

// Root mean square of the samples from from_s up to to_s. The loop also stops at the end of x, and
// n counts only the samples really read, so a stretch lying wholly past the end gives 0 instead of
// a division by zero. From 0.02 to 0.2 s it covers about samples 960 to 9600.
double rms(const std::vector<double>& x, double from_s, double to_s) {
    double sum = 0;
    std::size_t n = 0;
    for (auto i = static_cast<std::size_t>(from_s * RATE); i < x.size() && i < to_s * RATE; ++i, ++n) sum += x[i] * x[i];
    return n ? std::sqrt(sum / n) : 0;
}

// Both ends are clamped to the size of x, so a stretch past the end comes out shorter or empty.
// from_s must not be greater than to_s.
std::vector<double> stretch(const std::vector<double>& x, double from_s, double to_s) {
    const auto a = std::min(x.size(), static_cast<std::size_t>(from_s * RATE));
    const auto b = std::min(x.size(), static_cast<std::size_t>(to_s * RATE));
    return {x.begin() + a, x.begin() + b};
}

// Reads in binary mode so that the comparison sees the exact bytes. A file that can't be opened
// gives an empty string.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A piano A4 on MIDI channel 1 in beat 0, an FM A3 on channel 17 in beat 2,
// at tempo 120: 0.00-0.25 s and 1.00-1.25 s.
void write_fixture(const Scratch& dir) {
    // A beat at tempo 120 lasts 0.5 s and has 192 ticks, so the note-off at tick 96 comes after
    // 0.25 s, and beat 2 starts at 1.0 s. Key 69 is 440 Hz; key 57, twelve semitones lower, is 220
    // Hz.
    TestTrack piano{"piano", 1, 4, {{0, 0, 0x90, 69, 110}, {0, 96, 0x80, 69, 64}}};
    TestTrack fm{"fm", 17, 4, {{2, 0, 0x90, 57, 110}, {2, 96, 0x80, 57, 64}}};
    ASSERT_TRUE(write_song((dir / "two.kol").string(), 120, {piano, fm}));
}

TEST(Kolrender, BothNotesAtTheirTimesAndPitches) {
    Scratch dir("render");
    write_fixture(dir);
    const RunResult r = render(dir, {"two.wav", "two.kol"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto x = kolm_test::read_wav_left((dir / "two.wav").string());
    ASSERT_FALSE(x.empty());
    // Four beats at 0.5 s make the 2.0; the rest is the tail added when no --tail is given.
    EXPECT_GT(x.size() / RATE, 2.0 + 1.9) << "the song and its release tail";

    // The measured windows begin shortly after a note starts and end before its note-off, so
    // attack and release stay out of the level. The quiet window starts 0.45 s after the piano's
    // note-off, to give its release time to fade.
    EXPECT_GT(rms(x, 0.02, 0.2), 200.0) << "the piano from the built-in synthesizer";
    EXPECT_LT(rms(x, 0.7, 0.95), rms(x, 0.02, 0.2) / 8) << "quiet between the two notes";
    EXPECT_GT(rms(x, 1.02, 1.2), 200.0) << "the FM note";
    // Both tolerances are well under a semitone, which is about 26 Hz at 440 and 13 Hz at 220, so
    // a neighbouring key would fail.
    EXPECT_NEAR(pitch_hz(stretch(x, 0.03, 0.2), 100, 2000), 440.0, 8.0);
    EXPECT_NEAR(pitch_hz(stretch(x, 1.03, 1.2), 100, 2000), 220.0, 5.0);
}

TEST(Kolrender, TheSameSongGivesTheSameSamplesAndFlacByItsName) {
    Scratch dir("render");
    write_fixture(dir);
    ASSERT_EQ(render(dir, {"a.wav", "two.kol"}).status, 0);
    ASSERT_EQ(render(dir, {"b.wav", "two.kol"}).status, 0);
    EXPECT_EQ(bytes_of(dir / "a.wav"), bytes_of(dir / "b.wav"));
    ASSERT_EQ(render(dir, {"c.flac", "two.kol"}).status, 0);
    // Every FLAC stream begins with these four characters, so the check shows that the name's
    // ending chose the format.
    EXPECT_EQ(bytes_of(dir / "c.flac").substr(0, 4), "fLaC");
}

TEST(Kolrender, TheDemoSongRendersWithoutClipping) {
    Scratch dir("render");
    const RunResult r = render(dir, {"demo.wav", std::string(KOLM_DATA_DIR) + "/demo.kol"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto x = kolm_test::read_wav_left((dir / "demo.wav").string());
    ASSERT_GT(x.size(), RATE * 10);
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    // 32767 is the largest 16-bit sample, so a peak that reaches it counts as clipped. The lower
    // bound keeps a nearly silent file from passing.
    EXPECT_LT(peak, 32767.0);
    EXPECT_GT(peak, 3000.0);
}

TEST(Kolrender, AnEndlessLoopPlaysAsLongAsTheOtherTracks) {
    Scratch dir("render");
    // The drum pattern is one beat long and the piano six, so the expected length can come only
    // from the piano.
    TestTrack drums = one_note_per_beat("drums", 10, 36, 1);
    drums.loops = 100;  // endless
    TestTrack piano = one_note_per_beat("piano", 1, 60, 6);
    ASSERT_TRUE(write_song((dir / "loop.kol").string(), 120, {drums, piano}));
    const RunResult r = render(dir, {"loop.wav", "--tail", "0.5", "loop.kol"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto x = kolm_test::read_wav_left((dir / "loop.wav").string());
    EXPECT_NEAR(x.size() / RATE, 3.0 + 0.5, 0.05) << "six beats at 120 and the tail";
}

TEST(Kolrender, ErrorsAreSaidAndLeaveNoFile) {
    Scratch dir("render");
    write_fixture(dir);
    const RunResult missing = render(dir, {"x.wav", "nothere.kol"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("nothere.kol: Loading error"), std::string::npos) << missing.out;
    const RunResult ext = render(dir, {"x.mp3", "two.kol"});
    EXPECT_EQ(ext.status, 1);
    EXPECT_NE(ext.out.find("must end in .wav or .flac"), std::string::npos) << ext.out;
    // With no song named the status is 2, distinct from the 1 of the two failures above.
    EXPECT_EQ(render(dir, {"x.wav"}).status, 2);
    for (const auto& e : fs::directory_iterator(dir.dir())) EXPECT_NE(e.path().extension(), ".mp3");
    EXPECT_FALSE(fs::exists(dir / "x.wav"));

    // Built by hand because render() always passes TEST_FONT, and this case needs a font that
    // doesn't exist.
    RunSpec spec;
    spec.program = kolrender_path();
    spec.args = {"y.wav", "two.kol"};
    spec.cwd = dir.dir().string();
    spec.env = {"KOLMSOUNDFONT=/nonexistent.sf2"};
    const RunResult nofont = run(spec);
    EXPECT_EQ(nofont.status, 0) << "the FM still renders";
    EXPECT_NE(nofont.out.find("the MIDI tracks are silent"), std::string::npos) << nofont.out;
}

}  // namespace
}  // namespace kolm_e2e
