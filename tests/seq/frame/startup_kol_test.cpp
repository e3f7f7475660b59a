// The built kol, run as a child process: its texts, exit status and the
// settings block inside its file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/tests_config_defaults.h"
#include "seq/frame/startup.h"
#include "shared/config/config_block.h"
#include "shared/config/config_image.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace seq::frame {
namespace {

namespace fs = std::filesystem;
using kolm_test::ChildSpec;
using kolm_test::run_child;

// Each test describes a run by its arguments, variables and start directory, and run_child gives
// back the exit status and the output. Keys come from a script file where a test needs them. What
// the program does not print is read from files it writes to the temporary directory, such as a
// screen or settings dump. The last two tests read the program file itself, find the settings
// block in it and run a patched copy.
const std::string KOL = KOLM_BIN_DIR "/kol";

// Headless, with the variables given; standard input at its end: no key will come.
ChildSpec kol(std::vector<std::string> args, std::vector<std::string> env = {}, std::string cwd = {},
              std::string program = KOL) {
    ChildSpec spec;
    spec.program = std::move(program);
    spec.args = std::move(args);
    spec.env = std::move(env);
    spec.env.push_back("KOLMTERM=none");
    spec.cwd = std::move(cwd);
    return spec;
}

std::vector<std::uint8_t> read_file(const fs::path& p) {
    // A file that cannot be opened gives an empty vector and no error, so callers check the
    // content before they index into it.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class KolProcess : public ::testing::Test {
protected:
    kolm_test::TempDir tmp = kolm_test::TempDir::for_test("kol-startup");
    fs::path dir = tmp.path();
};

TEST_F(KolProcess, HelpWithAFilePrintsHelpOnlyAndSucceeds) {
    const auto r = run_child(kol({"song.kol", "-h"}, {}, dir.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help_text());
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing is loaded or written";
}

TEST_F(KolProcess, StartupFailuresPrintOneLineAndFail) {
    // 3000 bytes leave no room for a single block, as (3000 - 3000) / 516 is 0. With -i given as
    // well, the exact match below shows that no information block comes before the failure.
    const auto memory = run_child(kol({"-i", "a.kol"}, {"KOLMPOOL=3000"}, dir.string()));
    EXPECT_EQ(memory.status, 1);
    EXPECT_EQ(memory.out, "Not enough memory left...\n");

    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    ChildSpec in_gone = kol({"-h"}, {}, gone.string());
    // The child must first enter the directory and then lose it, so that asking for the current
    // path fails. Even -h does not help then, because the path is read before the options are
    // acted on.
    in_gone.remove_cwd = true;
    const auto path = run_child(in_gone);
    EXPECT_EQ(path.status, 1);
    EXPECT_EQ(path.out, "Unable to get initial path...\n");
}

TEST_F(KolProcess, InformationAtStartAndExitThenAutoquitWaits) {
    const auto started = std::chrono::steady_clock::now();
    const auto r = run_child(
        kol({"-i", "-x", "-s", "-q"}, {"KOLMPOOL=100000", "MUSICDIR=/music", "SYSEXDIR=sx"}, dir.string()));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The absolute music path stays as given, while the relative sx is joined to the start
    // directory. The stack figure is what the blocks leave: (100000 - 3000) / 516 gives 187
    // blocks, and 100000 - 96492 is 3508.
    const std::string block = "- Music   : /music\n- Sysex   : " + (dir / "sx").string() +
                              "\n- Help    : KOL.HLP\n- Free    : 100000 bytes\n- Stack   : 3508 bytes\n";
    EXPECT_EQ(r.status, 0);
    // Room for two blocks means the first and the last cannot overlap. It also keeps the unsigned
    // subtraction below from wrapping on short output.
    ASSERT_GE(r.out.size(), 2 * block.size()) << r.out;
    EXPECT_EQ(r.out.substr(0, block.size()), block);
    EXPECT_EQ(r.out.substr(r.out.size() - block.size()), block);
    // Only a lower bound, a little under the second, so a slow machine cannot fail it.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900)) << "autoquit waits a second before exit";
}

// The key wait after the block takes the script's first key, as every key
// read does: V (the Var view) is spent on the wait, so the program ends in the
// Global view; without -i the same script shows the Var view.
TEST_F(KolProcess, InformationWaitTakesItsKeyFromTheScript) {
    std::ofstream(dir / "keys.txt") << "V\n";
    const auto run = [&](std::vector<std::string> args) {
        // Removes the dump of the run before, so that its exit.txt cannot be taken for this run's.
        fs::remove_all(dir / "dumps");
        const auto r = run_child(kol(std::move(args),
                                     {"KOLMPOOL=100000", "KOLMKEYS=keys.txt", "KOLMSCREEN=dumps"}, dir.string()));
        EXPECT_EQ(r.status, 0) << r.out;
        std::ifstream in(dir / "dumps" / "exit.txt");
        std::string line;
        // Each read overwrites line, which leaves the fourth row of the screen, where the column
        // heads stand.
        for (int row = 0; row < 4; ++row) std::getline(in, line);
        return line;
    };
    // The column heads of the Var view.
    EXPECT_EQ(run({"-i", "-x"}).find("vol bal"), std::string::npos) << "the wait took V: the Global view";
    EXPECT_NE(run({"-x"}).find("vol bal"), std::string::npos) << "V reached the program: the Var view";
}

// A device the environment names that does not open is said on the message
// line; why it did not open is printed once the terminal is back.
TEST_F(KolProcess, DeviceReasonsArePrintedAtExit) {
    std::ofstream(dir / "keys.txt") << "aX y\n";
    struct Case {
        std::vector<std::string> env;
        // Searched for as a part of the output, so the text around it is free to differ.
        std::string reason;
    } cases[] = {
        {{"KOLMMIDI=bogus", "KOLMAUDIO=none"}, "kol: KOLMMIDI: unknown device \"bogus\""},
        {{"KOLMMIDI=raw:keys.txt", "KOLMAUDIO=none"}, "keys.txt is a file, not a MIDI device"},
        {{"KOLMMIDI=none", "KOLMAUDIO=wav:/nonexistent/dir/x.wav"}, "/nonexistent/dir/x.wav"},
        {{"KOLMMIDI=none", "KOLMAUDIO=none", "KOLMOPL=bogus"}, "kol: Unknown KOLMOPL value \"bogus\""},
    };
    // Not const, because the shared variables are added to the case. They go at the end, so env[0]
    // and env[1] still name the device settings in the messages.
    for (Case& c : cases) {
        c.env.push_back("KOLMPOOL=100000");
        c.env.push_back("KOLMKEYS=keys.txt");
        const auto r = run_child(kol({}, c.env, dir.string()));
        EXPECT_EQ(r.status, 0) << c.env[0];
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.env[0] << ", " << c.env[1] << ":\n" << r.out;
    }
    // The counterpart: devices switched off on purpose are no failure, so no line with the
    // program's prefix may appear.
    const auto quiet = run_child(kol({}, {"KOLMPOOL=100000", "KOLMKEYS=keys.txt", "KOLMMIDI=none", "KOLMAUDIO=none"},
                                     dir.string()));
    EXPECT_EQ(quiet.out.find("kol:"), std::string::npos) << quiet.out;
}

TEST_F(KolProcess, FileCarriesTheShippedBlockOnceAfterItsMarker) {
    const auto image = read_file(KOL);
    ASSERT_FALSE(image.empty());
    const auto marker = shared::config::config_marker();
    const auto at = shared::config::find_marker(image, marker);
    ASSERT_TRUE(at) << "no marker in " << KOL;
    // The search goes on one byte after the first hit, or it would find the same marker again. A
    // second one would make the place of the block ambiguous.
    EXPECT_FALSE(shared::config::find_marker(std::span(image).subspan(*at + 1), marker)) << "a second marker";
    const auto block = shared::config::locate_config_block(image);
    // The block begins 7 bytes after the start of the marker, and the byte just before it is zero.
    ASSERT_EQ(block, *at + 7);
    EXPECT_EQ(image[*at + 6], 0);
    const auto expected = shared::config::test::expected_defaults();
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(image[*block + i], expected[i]) << "byte " << i;
}

TEST_F(KolProcess, PatchedFileStillRunsAndItsSettingsAreUsed) {
    auto image = read_file(KOL);
    const auto block = shared::config::locate_config_block(image);
    ASSERT_TRUE(block);
    shared::config::ConfigBlock patched;
    // Starting from the block in the file keeps the shipped value of each setting that is not
    // changed below; the KEYBOARD check at the end relies on this.
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(*block), shared::config::CONFIG_BLOCK_SIZE,
                patched.bytes().begin());
    patched.set_TEMPO(300);  // out of range: the program must clamp it
    patched.set_AUTO(shared::config::AUTO_SYSEX);
    patched.set_FILENAME("PATCHED.KOL");
    patched.set_A_GEN(0x1E);
    // The block goes back with the same length to the same place, so nothing else in the program
    // moves. Only the image in memory changes, not the built file.
    std::copy(patched.bytes().begin(), patched.bytes().end(), image.begin() + static_cast<std::ptrdiff_t>(*block));
    const fs::path copy = dir / "kol";
    {
        std::ofstream out(copy, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    // A file written through a stream gets no execute permission, and the child could not be
    // started without it.
    fs::permissions(copy, fs::perms::owner_all);

    const fs::path dump = dir / "settings.bin";
    // Help ends the run early, yet the settings are dumped before that, with the -q bit already
    // added. The dump has a full path because this run has no directory of its own.
    const auto r = run_child(kol({"-h", "-q"}, {"KOLMCFGDUMP=" + dump.string()}, {}, copy.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help_text());
    const auto seen = read_file(dump);
    ASSERT_EQ(seen.size(), shared::config::CONFIG_BLOCK_SIZE);
    shared::config::ConfigBlock used;
    std::copy(seen.begin(), seen.end(), used.bytes().begin());
    EXPECT_EQ(used.TEMPO(), 239);
    EXPECT_EQ(used.AUTO(), shared::config::AUTO_SYSEX | shared::config::AUTO_QUIT) << "-q adds to the stored bits";
    EXPECT_EQ(used.FILENAME(), "PATCHED.KOL");
    EXPECT_EQ(used.A_GEN(), 0x1E);
    EXPECT_EQ(used.KEYBOARD(), "aqwsxdcvgbhnj,;");
}

}  // namespace
}  // namespace seq::frame
