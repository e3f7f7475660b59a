// The start-up steps in process: AUTO bits, paths, the pool, the texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/files/disk_error.h"
#include "seq/frame/startup.h"
#include "seq/song/pool.h"
#include "shared/config/config_defaults.h"

namespace seq::frame {
namespace {

using platform::env::Environment;
using platform::env::read_environment;

// Calls start_up in the test's own process, with output going to a temporary file and the key wait
// replaced by a counter. start() parses the arguments, reads variables from a map and passes the
// start directory as a callback; the tests then look at the result, the paths, the pool and the
// printed text. An early stop shows the order of the steps by what is left undone: the start
// directory comes first, then help, then memory. finish() ends a run that has started, and frees
// the pool.
class StartupSteps : public ::testing::Test {
protected:
    void SetUp() override {
        s.out = std::tmpfile();
        ASSERT_NE(s.out, nullptr);
        s.config = shared::config::shipped_config();
        s.wait_key = [this] { ++keys_waited; };
    }
    void TearDown() override { std::fclose(s.out); }

    StartResult start(std::vector<std::string_view> args, std::map<std::string, std::string> vars = {},
                      std::string cwd = "/home/user/songs") {
        s.options = Options::parse(args);
        // Stands in for getenv: a name that is not set must give a null pointer, not an empty
        // text. The pointers lead into vars, which lives until start returns.
        env = read_environment([&vars](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        });
        return start_up(s, env, [cwd] { return cwd; });
    }

    std::string printed() {
        // Reads from the beginning on each call, so the result is all output so far and not just
        // the new part. Reading up to the end of the file also lets later output follow on the
        // same stream.
        std::fflush(s.out);
        std::rewind(s.out);
        std::string text;
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, s.out)) > 0) text.append(buffer, n);
        return text;
    }

    Startup s;
    Environment env;
    int keys_waited = 0;
};

TEST_F(StartupSteps, OptionsAddAutoBitsToTheStoredSetting) {
    ASSERT_EQ(start({"-s", "-q"}), StartResult::run);
    EXPECT_EQ(s.config.AUTO(), 6);

    Startup other;
    // Borrows the fixture's file, which TearDown closes; this test must not close it as well.
    other.out = s.out;
    other.config.set_AUTO(shared::config::AUTO_SYSEX);  // stored autosysex stays
    other.options = Options::parse(std::vector<std::string_view>{"-q"});
    ASSERT_EQ(start_up(other, Environment{}, [] { return std::string("/"); }), StartResult::run);
    EXPECT_EQ(other.config.AUTO(), shared::config::AUTO_SYSEX | shared::config::AUTO_QUIT);
}

TEST_F(StartupSteps, DirectoriesDefaultToTheStartDirectory) {
    ASSERT_EQ(start({}), StartResult::run);
    EXPECT_EQ(s.start_dir, "/home/user/songs");
    EXPECT_EQ(s.music_dir, "/home/user/songs");
    EXPECT_EQ(s.sysex_dir, "/home/user/songs");
    EXPECT_EQ(s.help_file, "KOL.HLP");
    EXPECT_EQ(printed(), "") << "a plain start prints nothing";
    EXPECT_EQ(keys_waited, 0);
}

TEST_F(StartupSteps, EnvironmentPathsAreKeptWhole) {
    const std::string deep = "/music/" + std::string(120, 'd');  // longer than any old buffer
    ASSERT_EQ(start({}, {{"MUSICDIR", deep}, {"SYSEXDIR", "dumps/../sysex"}, {"KOLMHELP", "/usr/share/kol/KOL.HLP"}}),
              StartResult::run);
    EXPECT_EQ(s.music_dir, deep);
    // Joined to the start directory the path is /home/user/songs/dumps/../sysex, and the pair
    // dumps/.. then drops out.
    EXPECT_EQ(s.sysex_dir, "/home/user/songs/sysex") << "relative paths are taken from the start directory";
    EXPECT_EQ(s.help_file, "/usr/share/kol/KOL.HLP");
    EXPECT_EQ(s.start_dir, "/home/user/songs");
}

TEST_F(StartupSteps, EmptyVariablesCountAsUnset) {
    ASSERT_EQ(start({}, {{"MUSICDIR", ""}, {"KOLMPOOL", ""}, {"KOLMHELP", ""}}), StartResult::run);
    EXPECT_EQ(s.music_dir, "/home/user/songs");
    EXPECT_EQ(s.help_file, "KOL.HLP");
    EXPECT_EQ(s.free_bytes, seq::song::DEFAULT_FREE_BYTES);
}

TEST_F(StartupSteps, UnusableTestHooksAreSaidAndIgnored) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    s.err = err;
    // 100k is no plain decimal number, and 4294967296 is 2 to the power of 32, one more than 32
    // unsigned bits can hold. None of the three problems stops the start.
    ASSERT_EQ(start({}, {{"KOLMPOOL", "100k"}, {"KOLMSEED", "4294967296"}, {"KOLMCFGDUMP", "/nonexistent/dir/cfg"}}),
              StartResult::run);
    EXPECT_EQ(s.free_bytes, seq::song::DEFAULT_FREE_BYTES);
    EXPECT_EQ(printed(), "") << "standard output stays clean";
    std::rewind(err);
    char text[300] = {};
    const std::string said(text, std::fread(text, 1, sizeof text - 1, err));
    // The whole text is compared, so the order counts too: the settings dump is reported before
    // the two refused numbers.
    EXPECT_EQ(said,
              "kol: KOLMCFGDUMP: cannot write /nonexistent/dir/cfg\n"
              "kol: KOLMPOOL=100k: not a decimal number in range, ignored\n"
              "kol: KOLMSEED=4294967296: not a decimal number in range, ignored\n");
    std::fclose(err);
    // The counterpart: a seed that can be read leaves the list of refused variables empty.
    EXPECT_TRUE(read_environment([](const char* n) { return std::string(n) == "KOLMSEED" ? "42" : nullptr; })
                    .refused.empty());
}

TEST_F(StartupSteps, DefaultPoolHoldsEverySlotFullAndTheBuffers) {
    ASSERT_EQ(start({}), StartResult::run);
    const auto& pool = s.song.pool;
    // Room for each slot at its largest, plus two more runs of that size for the buffers.
    EXPECT_GE(pool.block_count(), seq::song::SLOT_COUNT * seq::song::MAX_RUN_BLOCKS + 2 * seq::song::MAX_RUN_BLOCKS);
    EXPECT_EQ(pool.block_count(), seq::song::block_count_for(s.free_bytes));
    // What the blocks do not use is reported as stack, at 516 bytes a block. The cast makes the
    // product 64 bits wide before it is subtracted.
    EXPECT_EQ(s.stack_bytes, s.free_bytes - std::uint64_t(pool.block_count()) * 516);
    EXPECT_TRUE(pool.has_run(seq::song::SLOT_CLIPBOARD)) << "the song is initialised";
}

TEST_F(StartupSteps, PoolFigureDecidesTheStart) {
    struct Case {
        const char* pool;
        StartResult result;
        int blocks;
    };
    // The edge lies at 3516: 3515 - 3000 is 515, one byte short of a block, while 516 gives
    // exactly one. For 100000 it is 97000 / 516, rounded down to 187. Text that is no number is
    // ignored, and the default size applies.
    const Case cases[] = {
        {"3515", StartResult::stopped_failed, 0},  // (F - 3000) / 516 = 0 blocks
        {"0", StartResult::stopped_failed, 0},
        {"3516", StartResult::run, 1},             // just the clipboard's block
        {"100000", StartResult::run, 187},
        {"lots", StartResult::run, seq::song::block_count_for(seq::song::DEFAULT_FREE_BYTES)},  // not a number
    };
    for (const auto& c : cases) {
        // Each case gets its own Startup and output file, so no pool or text carries over from the
        // one before.
        Startup t;
        t.out = std::tmpfile();
        t.options = Options::parse(std::vector<std::string_view>{"-i"});
        // -i asks for a key after the information block, so the successful cases need a wait that
        // returns at once.
        t.wait_key = [] {};
        const Environment e = read_environment([&c](const char* n) { return std::string(n) == "KOLMPOOL" ? c.pool : nullptr; });
        EXPECT_EQ(start_up(t, e, [] { return std::string("/"); }), c.result) << c.pool;
        EXPECT_EQ(t.song.pool.block_count(), c.blocks) << c.pool;
        if (c.result == StartResult::stopped_failed) {
            std::rewind(t.out);
            char text[200] = {};
            const std::size_t n = std::fread(text, 1, sizeof text - 1, t.out);
            EXPECT_EQ(std::string(text, n), "Not enough memory left...\n") << "nothing else is printed, " << c.pool;
        }
        std::fclose(t.out);
    }
}

TEST_F(StartupSteps, UnreadableDirectoryStopsBeforeAnythingElse) {
    // Both options would print something, but the directory is read before they are acted on, so
    // only the error line appears and no pool is created.
    EXPECT_EQ(start({"-h", "-i"}, {}, ""), StartResult::stopped_failed);
    EXPECT_EQ(printed(), "Unable to get initial path...\n");
    EXPECT_FALSE(s.song.pool.created());
}

TEST_F(StartupSteps, HelpStopsBeforeMemoryAndSongs) {
    // Raised on purpose as a probe: a start that goes on to the file layer lowers the flag, so
    // finding it still up shows that help stopped earlier.
    platform::files::disk_error_set(5);
    EXPECT_EQ(start({"song.kol", "-h", "-i"}), StartResult::stopped_ok);
    EXPECT_EQ(printed(), help_text());
    EXPECT_FALSE(s.song.pool.created());
    EXPECT_EQ(keys_waited, 0) << "help never waits for a key";
    EXPECT_TRUE(platform::files::disk_error_test()) << "help stops before the file layer is set up";
    // The flag belongs to the whole process and not to the fixture, so it is lowered here for the
    // tests that follow.
    platform::files::disk_error_clear();
}

TEST_F(StartupSteps, StartLowersTheDiskErrorFlag) {
    platform::files::disk_error_set(5);
    ASSERT_EQ(start({}), StartResult::run);
    EXPECT_FALSE(platform::files::disk_error_test());
    EXPECT_EQ(platform::files::disk_error_code(), 0);
}

TEST_F(StartupSteps, HelpTextIsExact) {
    EXPECT_EQ(help_text(),
              "HELP:\nkol [-h] [-x] [-i] [-y] [-s] [-q] [file1] [file2]...\n -h : display this help\n"
              " -x : don't use the SB card, just simulate\n -i : display info about environment and memory\n"
              " -y : autosysex\n -s : autostart\n -q : autoquit\n\nKOLM 1.0\n");
}

TEST_F(StartupSteps, InformationBlockAtStartWaitsForAKeyAndAgainAtExitDoesNot) {
    ASSERT_EQ(start({"-i"}, {{"KOLMPOOL", "100000"}, {"SYSEXDIR", "/sx"}}), StartResult::run);
    const std::string block =
        "- Music   : /home/user/songs\n- Sysex   : /sx\n- Help    : KOL.HLP\n"
        "- Free    : 100000 bytes\n- Stack   : 3508 bytes\n";  // 100000 - 187 * 516
    EXPECT_EQ(printed(), block);
    EXPECT_EQ(keys_waited, 1);
    EXPECT_EQ(finish(s), EXIT_OK);
    // The block appears twice because printed() starts at the top of the file again; the second
    // one comes from finish. The count of waits stays at 1.
    EXPECT_EQ(printed(), block + block);
    EXPECT_EQ(keys_waited, 1);
    EXPECT_FALSE(s.song.pool.created()) << "the pool is freed at exit";
}

TEST_F(StartupSteps, SeedMakesTheRandomTermRepeat) {
    ASSERT_EQ(start({}, {{"KOLMSEED", "42"}}), StartResult::run);
    // A second generator with the same seed must run in step with the program's. This holds only
    // while start_up draws no number itself, or the two would be shifted against each other.
    edit::Random again(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.random.next(), again.next());
}

}  // namespace
}  // namespace seq::frame
