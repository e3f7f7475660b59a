// Choosing and opening outputs: the variables, devices that fail, WAV in real time, JACK.
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/audio_analysis.h"
#include "support/temp_dir.h"

// POSIX leaves the declaration of environ to the program; JackDummyServer passes it to
// posix_spawnp so that jackd inherits this process's environment.
extern char** environ;

namespace platform::audio {
namespace {

using Output = AudioChoice::Output;

TEST(AudioChoice, FromTheVariables) {
    struct Case { const char* audio; const char* opl; Output output; std::string target; OplCoreKind core; bool log; int errors; };
    // A relative WAV path must come back absolute: "wav:out.wav" is expected as cwd + "/out.wav",
    // while "/tmp/x.wav" stays as it is.
    const std::string cwd = std::filesystem::current_path().string();
    // A null pointer stands for an unset variable. Only the first colon separates the output from
    // its target, so "alsa:hw:1,0" yields "hw:1,0". "mame" is accepted without an error and
    // selects the fast core. Values that can't be used leave the defaults in place: "oss" with
    // "opl3" still gives alsa, "default" and nuked, plus two messages.
    const Case cases[] = {
        {nullptr, nullptr, Output::alsa, "default", OplCoreKind::nuked, false, 0},
        {"alsa", "nuked", Output::alsa, "default", OplCoreKind::nuked, false, 0},
        {"alsa:hw:1,0", "fast", Output::alsa, "hw:1,0", OplCoreKind::fast, false, 0},
        {"jack", "mame", Output::jack, "", OplCoreKind::fast, false, 0},
        {"wav:/tmp/x.wav", "log:/tmp/opl.log", Output::wav, "/tmp/x.wav", OplCoreKind::nuked, true, 0},
        {"wav:out.wav", nullptr, Output::wav, cwd + "/out.wav", OplCoreKind::nuked, false, 0},
        {"none", "", Output::none, "", OplCoreKind::nuked, false, 0},
        {"oss", "opl3", Output::alsa, "default", OplCoreKind::nuked, false, 2},
        {"wav:", "log:", Output::alsa, "default", OplCoreKind::nuked, false, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        AudioChoice choice = parse_audio_choice(c.audio, c.opl, errors);
        // The null checks matter here, since building a std::string from a null pointer is
        // undefined.
        std::string what = std::string(c.audio ? c.audio : "(unset)") + " / " + (c.opl ? c.opl : "(unset)");
        EXPECT_EQ(choice.output, c.output) << what;
        EXPECT_EQ(choice.target, c.target) << what;
        EXPECT_EQ(choice.core, c.core) << what;
        // Only the presence of a log path is compared; the path itself is not.
        EXPECT_EQ(!choice.opl_log.empty(), c.log) << what;
        EXPECT_EQ(static_cast<int>(errors.size()), c.errors) << what;
    }
}

TEST(AudioChoice, SaysWhetherTheUserChose) {
    // A failure of the default output on a machine without sound is no news;
    // one of a chosen output is.
    std::vector<std::string> errors;
    const AudioChoice unset = parse_audio_choice("", nullptr, errors);
    EXPECT_FALSE(unset.named);
    EXPECT_FALSE(unset.output_named);
    // "none" counts as a choice, but it names no output whose failure would need reporting, so the
    // two flags differ here, as they do when only the core is given.
    const AudioChoice none = parse_audio_choice("none", nullptr, errors);
    EXPECT_TRUE(none.named);
    EXPECT_FALSE(none.output_named);
    const AudioChoice core = parse_audio_choice(nullptr, "fast", errors);
    EXPECT_TRUE(core.named);
    EXPECT_FALSE(core.output_named);
    EXPECT_TRUE(parse_audio_choice("jack", nullptr, errors).output_named);
}

TEST(AudioSystem, DeviceThatCannotOpenIsReportedAndTheProgramGoesOn) {
    AudioChoice choice;
    choice.output = Output::alsa;
    choice.target = "kolm_no_such_device";
    AudioSystem audio(choice);
    EXPECT_FALSE(audio.sound());
    // ASSERT rather than EXPECT, because the next line indexes errors()[0] and must not run on an
    // empty list.
    ASSERT_EQ(audio.errors().size(), 1u);
    EXPECT_NE(audio.errors()[0].find("kolm_no_such_device"), std::string::npos) << audio.errors()[0];
    // Callers need no check for sound before using the chip or the speaker: both accept calls
    // without an open output, and the latency then reads 0.
    audio.chip().write(0xB0, 0x20);  // harmless
    audio.speaker().speaker_on(1000);
    EXPECT_EQ(audio.latency_ms(), 0);
}

TEST(AudioSystem, NoJackServerIsReported) {
    // The process id makes it unlikely that a running server has this name, so the connection has
    // to fail.
    std::string name = "kolm-absent-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    AudioChoice choice;
    choice.output = Output::jack;
    AudioSystem audio(choice);
    ::unsetenv("JACK_DEFAULT_SERVER");
    // The variable is already cleared by now: a failing ASSERT below returns at once and would
    // otherwise leave it set for the later tests.
    EXPECT_FALSE(audio.sound());
    ASSERT_EQ(audio.errors().size(), 1u);
    EXPECT_NE(audio.errors()[0].find("JACK"), std::string::npos);
}

// A sine on voice 0, as in the render tests.
void sine_on(OplChip& chip) {
    // 0x3F in 0x40 turns the modulator down as far as it goes, leaving the carrier's plain sine.
    // 0xA0 and 0xB0 give F-number 0x244 = 580 in block 4: 580 * 49716 / 65536 is about 440 Hz.
    // 0xB0 also carries the key-on bit (0x20), so it comes last, when the voice is set up.
    const std::pair<int, int> regs[] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                                        {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x05}, {0xC0, 0x00},
                                        {0xA0, 0x44}, {0xB0, 0x32}};
    for (auto [r, v] : regs) chip.write(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(v));
}

TEST(AudioSystem, WavFileIsRenderedInRealTimeAndLogged) {
    const kolm_test::TempDir tmp("kolm-audio");
    const auto& dir = tmp.path();
    AudioChoice choice;
    choice.output = Output::wav;
    choice.target = (dir / "fm.wav").string();
    choice.opl_log = (dir / "opl.log").string();
    {
        // The scope ends the AudioSystem before the file is read back; its destruction has to
        // complete both the WAV and the log.
        AudioSystem audio(choice);
        ASSERT_TRUE(audio.sound()) << (audio.errors().empty() ? "" : audio.errors()[0]);
        EXPECT_GT(audio.latency_ms(), 0);
        EXPECT_LE(audio.latency_ms(), 10);
        // These two pauses set the expected figures below: 200 ms of silence before the tone, 500
        // ms in total.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sine_on(audio.chip());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    SF_INFO info{};
    SNDFILE* f = sf_open((dir / "fm.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    // Two interleaved channels, so twice as many samples as frames.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    EXPECT_NEAR(info.frames / 48000.0, 0.5, 0.06) << "as long as the program ran";
    std::size_t first = testing::onset(samples, 0, 50);
    EXPECT_NEAR(first / 48000.0, 0.2, 0.03) << "the tone starts when it was written";
    // The window skips the first 50 ms (2400 frames) of the tone and ends 200 ms after its start,
    // well inside the 300 ms it sounds.
    EXPECT_NEAR(testing::pitch_hz(testing::left(samples, first + 2400, first + 9600)), 440.0, 5.0);

    std::ifstream log(dir / "opl.log");
    std::string line;
    int lines = 0;
    while (std::getline(log, line)) {
        unsigned long long us;
        unsigned reg, value;
        // Each line holds the time in decimal microseconds, then register and value as two hex
        // digits each.
        ASSERT_EQ(std::sscanf(line.c_str(), "%llu %2X %2X", &us, &reg, &value), 3) << line;
        ++lines;
    }
    // One line for each register pair in sine_on, so a write that is lost, doubled or added by the
    // system itself shows up here.
    EXPECT_EQ(lines, 12);
}

// A JACK dummy server of our own: the client connects, renders in the server's
// callback and leaves cleanly.
TEST(AudioSystem, JackDummyServer) {
    if (std::system("command -v jackd > /dev/null 2>&1") != 0) GTEST_SKIP() << "jackd is not installed";
    std::string name = "kolm-fm-" + std::to_string(::getpid());
    // The dummy driver needs no sound hardware, and a name of its own keeps this server apart from
    // one already running. A period of 128 frames at 48000 Hz lasts about 2.7 ms.
    std::vector<std::string> args = {"jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "128"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must therefore stay alive and unchanged
    // until the spawn; the list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are redirected in the child only, which keeps jackd's messages out of
    // the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "jackd", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);

    AudioChoice choice;
    choice.output = Output::jack;
    std::unique_ptr<AudioSystem> audio;
    // The server needs time to start, and a failed AudioSystem is replaced by a new one rather
    // than reopened. Fifty rounds of 100 ms give it at least 5 seconds.
    for (int i = 0; i < 50 && !(audio && audio->sound()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        audio = std::make_unique<AudioSystem>(choice);
    }
    ASSERT_TRUE(audio && audio->sound()) << "jackd -n " << name << " did not come up";
    EXPECT_GT(audio->latency_ms(), 0);
    sine_on(audio->chip());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The client has to leave while the server still runs; only then is the server terminated and
    // reaped.
    audio.reset();

    ::unsetenv("JACK_DEFAULT_SERVER");
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

}  // namespace
}  // namespace platform::audio
