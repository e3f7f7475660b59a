// kol ended from outside: SIGTERM, SIGHUP and SIGINT silence the synths, write a
// changed song to its rescue file, honour KOLMSAVE and restore the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

namespace fs = std::filesystem;

struct SignalCase {
    const char* name;
    int signal;
    const char* keys;  // typed before the signal comes
    bool changed;      // the keys change the song
};

class KolSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(KolSignal, EndsInOrderAndRescuesOnlyAChangedSong) {
    const SignalCase c = GetParam();
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
    RunSpec spec = kol_spec(dir, c.keys, {"song"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    spec.signal_after_ms = 1500;
    spec.signal = c.signal;
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.signal, c.signal) << "the signal's own ending, status " << r.status << "\n" << r.out;

    EXPECT_EQ(fs::exists(dir / "song.rescue.kol"), c.changed) << r.out;
    if (c.changed) {
        EXPECT_NE(r.out.find("song.rescue.kol"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::exists(dir / "saved.kol")) << "KOLMSAVE on every way out";

    const auto log = read_midi_log(dir / "midi.log");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().bytes, "BF 7B 00");
    EXPECT_EQ(log[log.size() - 2].bytes, "BF 40 00");
}

INSTANTIATE_TEST_SUITE_P(Signals, KolSignal,
                         ::testing::Values(SignalCase{"TermAfterAnEdit", SIGTERM, "m @wait 10000\n", true},
                                           SignalCase{"HangupAfterAnEdit", SIGHUP, "m @wait 10000\n", true},
                                           SignalCase{"InterruptAfterAnEdit", SIGINT, "m @wait 10000\n", true},
                                           SignalCase{"QuitAfterAnEdit", SIGQUIT, "m @wait 10000\n", true},
                                           SignalCase{"TermUnchanged", SIGTERM, "@wait 10000\n", false},
                                           // During a pass the engine is stopped first.
                                           SignalCase{"TermDuringAPass", SIGTERM, "\" \" @wait 10000\n", false}),
                         [](const ::testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

// A crash still silences a device written through a plain descriptor (the
// log here, a raw device alike): notes off on every channel, then the crash's
// own ending.
TEST(KolCrash, ACrashSendsNotesOffOnTheLogDevice) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer the crash signals are the sanitizer's";
#endif
    for (const int sig : {SIGSEGV, SIGABRT}) {
        Scratch dir("-" + std::to_string(sig));
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 40)}));
        RunSpec spec = kol_spec(dir, "\" \" @wait 10000\n", {"song"});
        spec.signal_after_ms = 2000;  // past the count-down of a second
        spec.signal = sig;
        const RunResult r = run(spec);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.signal, sig) << r.out;
        const auto log = read_midi_log(dir / "midi.log");
        ASSERT_GE(log.size(), 32u);
        EXPECT_FALSE(lines_starting(log, "90 3C").empty()) << "the pass played";
        EXPECT_EQ(log[log.size() - 2].bytes, "BF 40 00") << sig;
        EXPECT_EQ(log.back().bytes, "BF 7B 00") << sig;
    }
}

// A rescue file that cannot be written is said, with the reason.
TEST(KolRescue, AFailedRescueIsSaid) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
    fs::create_directory(dir / "song.rescue.kol");  // in the way
    RunSpec spec = kol_spec(dir, "m @wait 10000\n", {"song"});
    spec.signal_after_ms = 1500;
    spec.signal = SIGTERM;
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.signal, SIGTERM) << r.out;
    EXPECT_NE(r.out.find("kol: the changed song could not be saved to"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Is a directory"), std::string::npos) << r.out;
}

// A save that fails makes the exit a failure: KOLMSAVE into a missing
// directory, and a save over the file-size limit (EFBIG, not SIGXFSZ),
// which leaves no temporary file behind.
TEST(KolSave, AFailedSaveIsSaidAndFailsTheExit) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 400)}));
    RunSpec missing = kol_spec(dir, "aX y\n", {"song"});
    missing.env.push_back("KOLMSAVE=" + (dir / "no" / "such" / "dir.kol").string());
    const RunResult a = run(missing);
    ASSERT_FALSE(a.timed_out) << a.out;
    EXPECT_NE(a.status, 0) << a.out;
    EXPECT_NE(a.out.find("dir.kol: No such file or directory"), std::string::npos) << a.out;

    RunSpec limited = kol_spec(dir, "aX y\n");
    limited.args = {"-c", "ulimit -f 2; exec \"$0\" song", kol_path()};
    limited.program = "/bin/sh";
    limited.env.push_back("KOLMSAVE=big.kol");
    const RunResult b = run(limited);
    ASSERT_FALSE(b.timed_out) << b.out;
    EXPECT_EQ(b.signal, 0) << "not killed by SIGXFSZ\n" << b.out;
    EXPECT_NE(b.status, 0) << b.out;
    EXPECT_NE(b.out.find("big.kol: File too large"), std::string::npos) << b.out;
    for (const auto& e : fs::directory_iterator(dir.dir()))
        EXPECT_EQ(e.path().extension(), e.path().extension() == ".tmp" ? ".none" : e.path().extension())
            << "left behind: " << e.path();
}

// A rescue file newer than its song is said at start; an older one is not.
TEST(KolRescue, ANewerRescueFileIsSaidAtStart) {
    for (const bool newer : {true, false}) {
        Scratch dir(newer ? "-newer" : "-older");
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
        fs::copy_file(dir / "song.kol", dir / "song.rescue.kol");
        const auto song_time = fs::last_write_time(dir / "song.kol");
        fs::last_write_time(dir / "song.rescue.kol", song_time + std::chrono::seconds(newer ? 60 : -60));
        const RunResult r = run(kol_spec(dir, "@snap start aX y\n", {"song"}));
        ASSERT_FALSE(r.timed_out) << r.out;
        const auto lines = lines_of(dir.read("start.txt"));
        ASSERT_GT(lines.size(), 48u);
        EXPECT_EQ(lines[48].find("song.rescue.kol is newer than song.kol: load it to recover your work") !=
                      std::string::npos,
                  newer)
            << lines[48];
    }
}

}  // namespace
}  // namespace kolm_e2e
