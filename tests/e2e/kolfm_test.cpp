// kolfm as a user meets it: a bank loaded, edited with keys, saved with F2 and
// read back with fmlist; the test note in the OPL register log and in a
// rendered WAV file; a MIDI keyboard on a pseudo-terminal cable played on the
// test channel and echoed on the thru channel.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/audio_analysis.h"
#include "support/golden_file.h"
#include "support/pty_pair.h"
#include "support/wav_file.h"
#include "kol_run.h"
#include "shared/fm/bank_cmf.h"
#include "shared/fm/bank_default.h"

namespace kolm_e2e {
namespace {

std::string kolfm_path() { return KOLM_BIN_DIR "/kolfm"; }

// kolfm headless in the scratch directory with a key script; MIDI to a log,
// OPL writes to opl.log, no sound unless asked.
RunSpec kolfm_spec(const Scratch& dir, const std::string& keys, std::vector<std::string> args,
                   const std::string& midi = "log:midi.log", const std::string& audio = "none") {
    dir.write("keys.txt", keys);
    RunSpec spec;
    spec.program = kolfm_path();
    spec.args = std::move(args);
    spec.cwd = dir.dir().string();
    spec.env = {"KOLMTERM=none",   "KOLMKEYS=keys.txt",  "KOLMSCREEN=" + dir.dir().string(),
                "KOLMMIDI=" + midi, "KOLMAUDIO=" + audio, "KOLMOPL=log:opl.log",
                "HOME=" + dir.dir().string()};
    return spec;
}

std::vector<std::string> screen_lines(const Scratch& dir, const std::string& name) {
    return lines_of(dir.read(name + ".txt"));
}

struct OplWrite {
    long long us;
    int reg;
    int value;
};
std::vector<OplWrite> read_opl_log(const Scratch& dir) {
    std::vector<OplWrite> out;
    std::istringstream in(dir.read("opl.log"));
    long long us;
    std::string reg, value;
    while (in >> us >> reg >> value) out.push_back({us, std::stoi(reg, nullptr, 16), std::stoi(value, nullptr, 16)});
    return out;
}
// Key-on writes (register 0xB0..0xB8 with bit 5) of the given block/F-number high byte.
int key_ons(const std::vector<OplWrite>& log, int high) {
    int n = 0;
    for (const OplWrite& w : log)
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && w.value == (0x20 | high)) ++n;
    return n;
}

constexpr int NOTE_64_HIGH = 4 << 2 | 434 >> 8;  // block 4, F-number 434
constexpr int NOTE_60_HIGH = 3 << 2 | 690 >> 8;  // block 3, F-number 690

TEST(Kolfm, EditsAndSavesABankThatFmlistReadsBack) {
    Scratch dir;
    ASSERT_TRUE(shared::fm::cmf_write((dir / "in.cmf").string(), shared::fm::default_fm_bank()).ok());
    const std::string original = dir.read("in.cmf");
    // Instrument 1, M: Lv typed as 40, carrier's Mu one up; Tr of instrument 2 at -1.
    const RunResult r = run(kolfm_spec(dir,
                                       "DOWN RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT \"40\" ENTER\n"
                                       "^RIGHT ^RIGHT F6\n"
                                       "DOWN END ENTER \"-1\" ENTER\n"
                                       "@snap edited\n"
                                       "aX @snap asked F2 @snap saved aX aX\n",
                                       {"-iin.cmf", "-oout.cmf"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "KOLMFM 1.0\n");

    const auto edited = screen_lines(dir, "edited");
    ASSERT_EQ(edited.size(), 50u);
    EXPECT_EQ(edited[0], "KOLMFM│prg:002 ch:01 note:064 v:5 vol:--- mid:-- i:in.cmf       o:out.cmf       ");
    EXPECT_EQ(edited[3].substr(0, 20), " 001 0 0 1 0 01 0 40");
    EXPECT_EQ(edited[3].substr(45, 2), "02");  // the carrier's Mu
    EXPECT_EQ(edited[4].substr(75, 3), "-01");
    EXPECT_EQ(edited[42].substr(0, 20), " Instrument: sound 2");
    EXPECT_EQ(edited[43].substr(0, 35), " Tr(-48..48): semi-tones transpose.");
    EXPECT_EQ(screen_lines(dir, "asked")[45].substr(0, 69),
              " Instruments changed and file not saved... Press aX again to confirm.");
    EXPECT_EQ(screen_lines(dir, "saved")[45].substr(0, 30), " Instruments saved in out.cmf.");

    EXPECT_EQ(dir.read("in.cmf"), original);  // -o: the input bank is left alone
    RunSpec list;
    list.program = KOLM_BIN_DIR "/fmlist";
    list.args = {"out.cmf", "out.txt"};
    list.cwd = dir.dir().string();
    ASSERT_EQ(run(list).status, 0);
    const std::string text = dir.read("out.txt");
    EXPECT_NE(text.find("\n001   0 0 1 0 01 0 40 14 01 01 05 0    0 0 1 1 02 0 00 11 02 15 07 0  0 0 0 +000\n"),
              std::string::npos)
        << text.substr(0, 600);
    EXPECT_NE(text.find("\n002 "), std::string::npos);
    EXPECT_NE(text.substr(text.find("\n002 ")).find(" -001\n"), std::string::npos);
}

TEST(Kolfm, EndedFromOutsideItKeepsAChangedBankBesideTheOutput) {
    for (const bool change : {true, false}) {
        Scratch dir(change ? "-changed" : "-unchanged");
        RunSpec spec = kolfm_spec(dir, std::string(change ? "F6 " : "") + "@wait 8000 aX aX\n", {"-oout.cmf"});
        spec.signal_after_ms = 1500;  // well after start-up, even under the sanitizers
        spec.signal = SIGHUP;
        const RunResult r = run(spec);
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_EQ(r.signal, SIGHUP) << r.out;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.cmf"));
        EXPECT_EQ(std::filesystem::exists(dir / "out.rescue.cmf"), change) << r.out;
        if (!change) continue;
        EXPECT_NE(r.out.find("kolfm: the changed bank was saved as out.rescue.cmf\n"), std::string::npos) << r.out;
        shared::fm::FmBank bank{};
        ASSERT_TRUE(shared::fm::cmf_read((dir / "out.rescue.cmf").string(), bank).ok());
        EXPECT_EQ(bank[0].bytes[0] & 0x80, 0x80);  // the A bit F6 set
    }
}

TEST(Kolfm, KolconfSetsItsKeyboardRowAndDefaultBank) {
    Scratch dir;
    std::filesystem::copy_file(kolfm_path(), dir / "kolfm");
    dir.write("my.cfg", "KEYBOARD zxqwertyuiopasd\n");
    dir.write("one.txt", "0 1 0 0 0 1 0 10 1 1 1 1 0 0 0 0 0 1 0 0 1 1 1 1 0 0 0 0 +5\n");
    RunSpec tool;
    tool.cwd = dir.dir().string();
    tool.program = KOLM_BIN_DIR "/fmbuild";
    tool.args = {"one.txt", "one.cmf"};
    ASSERT_EQ(run(tool).status, 0);
    tool.program = KOLM_BIN_DIR "/kolconf";
    tool.args = {"-e./kolfm", "-n", "-fone.cmf", "my.cfg"};
    const RunResult conf = run(tool);
    ASSERT_EQ(conf.status, 0) << conf.out;

    RunSpec spec = kolfm_spec(dir, "z @snap s aX aX\n", {});
    spec.program = (dir / "kolfm").string();
    const RunResult r = run(spec);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto screen = screen_lines(dir, "s");
    EXPECT_EQ(screen[0].substr(9, 26), "prg:000 ch:01 note:072 v:6");  // z: octave up
    EXPECT_EQ(screen[2].substr(0, 37), " 000 1 0 0 0 01 0 10 01 01 01 01 00  ");
}

// The whole screen, characters and colours, at start and with the help and a
// prompt open, against golden dumps (KOLM_ACCEPT=1 rewrites them).
TEST(Kolfm, WholeScreensMatchTheirGoldens) {
    Scratch dir;
    const RunResult r = run(kolfm_spec(dir, "@snap kolfm_start PGDOWN ^RIGHT F1 @snap kolfm_help ESC \"1\" @snap kolfm_prompt ESC aX aX\n",
                                       {"-oBANK.CMF"}));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string golden = std::string(KOLM_TEST_DATA) + "/e2e/";
    for (const char* name : {"kolfm_start", "kolfm_help", "kolfm_prompt"})
        for (const char* ext : {".txt", ".attr"})
            kolm_test::expect_golden_lines(golden + name + ext, dir.read(std::string(name) + ext),
                                           std::string(name) + ext);
}

TEST(Kolfm, SimulationEditsButSoundsNothing) {
    Scratch dir;
    const RunResult r = run(kolfm_spec(dir, "\" \" F6 F2 @snap x aX\n", {"-x", "-ox.cmf"}));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(screen_lines(dir, "x")[45].substr(0, 28), " Instruments saved in x.cmf.");
    EXPECT_TRUE(dir.read("opl.log").empty()) << "-x opens no device, the register log included";
    EXPECT_TRUE(dir.read("midi.log").empty());
}

TEST(Kolfm, HelpAndAnUnloadableBank) {
    Scratch dir;
    dir.write("text.cmf", "not a bank\n");
    RunResult r = run(kolfm_spec(dir, "", {"-h"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("HELP:\nkolfm [-h] [-x] [-vMF] [-i<infile>.CMF] [-o<outfile>.CMF]...\n", 0), 0u) << r.out;
    r = run(kolfm_spec(dir, "", {"-itext.cmf"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to load CMF file text.cmf...\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "exit.txt"));  // before the screen
}

TEST(Kolfm, TheTestNoteSoundsAtItsPitchInTheRegisterLogAndTheWav) {
    Scratch dir;
    const RunResult r =
        run(kolfm_spec(dir, "\" \" @wait 700 \" \" @wait 300 aX aX\n", {}, "none", "wav:" + (dir / "out.wav").string()));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const auto log = read_opl_log(dir);
    EXPECT_EQ(key_ons(log, NOTE_64_HIGH), 1) << dir.read("opl.log");

    const std::vector<double> x = kolm_test::read_wav_left((dir / "out.wav").string());
    ASSERT_GT(x.size(), 48000u * 8 / 10);
    // Find the note, then measure 250 ms of it.
    std::size_t at = 0;
    auto rms = [&](std::size_t from, std::size_t n) {
        double sum = 0;
        for (std::size_t i = from; i < from + n && i < x.size(); ++i) sum += x[i] * x[i];
        return std::sqrt(sum / n);
    };
    while (at + 480 < x.size() && rms(at, 480) < 300) at += 240;
    ASSERT_LT(at + 48000 / 4, x.size()) << "no note in the WAV";
    const std::size_t from = at + 48000 / 20;
    const double hz = platform::audio::testing::pitch_hz(std::vector<double>(x.begin() + from, x.begin() + from + 12000));
    EXPECT_NEAR(hz, 329.63, 329.63 * 0.02);  // E4, MIDI note 64
    EXPECT_GT(rms(from, 12000), 1000);
}

TEST(Kolfm, AMidiKeyboardPlaysOnTheTestChannelAndIsEchoedOnTheThruChannel) {
    kolm_test::PtyPair cable_ends;
    ASSERT_TRUE(cable_ends.ok());
    cable_ends.make_raw();
    const int master = cable_ends.fd();
    Scratch dir;
    std::vector<std::uint8_t> wire;
    std::atomic<bool> done{false};
    // Each piece goes out once the program has shown the screen before it, so
    // the order holds however slowly the machine runs: the first half of a
    // note-on (channel 5), then, after F4 was taken, the rest, then its note-off.
    std::thread cable([&] {
        const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pieces = {
            {"start.txt", {0x94, 0x3C}}, {"half.txt", {0x64}}, {"played.txt", {0x84, 0x3C, 0x40}}};
        std::size_t next = 0;
        while (!done) {
            if (next < pieces.size() && std::filesystem::exists(dir / pieces[next].first)) {
                (void)!write(master, pieces[next].second.data(), pieces[next].second.size());
                ++next;
            }
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                std::uint8_t buf[256];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) wire.insert(wire.end(), buf, buf + n);
            }
        }
    });
    // Thru on channel 2; the half message must not hold up the keys between its pieces.
    const RunResult r = run(kolfm_spec(
        dir, "F9 F9 @snap start @wait 400 F4 @snap half @wait 600 @snap played @wait 500 aX aX\n", {},
        "raw:" + cable_ends.path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = true;
    cable.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::uint8_t> echoed = {0x91, 0x3C, 0x64, 0x81, 0x3C, 0x40};
    EXPECT_EQ(wire, echoed);
    EXPECT_EQ(key_ons(read_opl_log(dir), NOTE_60_HIGH), 1) << dir.read("opl.log");
    // F4 went through while the note was half received; then the note-on made 60 the default note.
    EXPECT_EQ(screen_lines(dir, "half")[0].substr(9, 22), "prg:000 ch:01 note:065");
    EXPECT_EQ(screen_lines(dir, "played")[0].substr(9, 22), "prg:000 ch:01 note:060");
}

}  // namespace
}  // namespace kolm_e2e
