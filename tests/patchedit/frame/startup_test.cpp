// kolpe's start-up without the editor: the usage text, -t's debug file
// (compared with golden files), compiled files reused or rebuilt, and a
// debug file that would overwrite what it describes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/child_process.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"
#include "patchedit/frame/startup.h"

namespace {

namespace fs = std::filesystem;
using kolm_test::TempDir;

const std::string DATA = std::string(KOLM_TEST_DATA) + "/patchedit/";

struct Outcome {
    int status;
    std::string out;
};

// Calls run_kolpe inside the test process, with its output going to memory. The buffer and its
// length are dependable only once the stream is closed, so fclose comes before the copy into the
// string, and the buffer is then released with free as open_memstream requires.
Outcome run(const std::vector<std::string>& args, std::uint64_t arena = 4u << 20) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    platform::env::Environment env;
    env.arena_bytes = arena;
    const int status = patchedit::frame::run_kolpe(args, env, f);
    std::fclose(f);
    Outcome o{status, std::string(buf, len)};
    std::free(buf);
    return o;
}

std::string slurp(const std::string& path) { return kolm_test::read_golden(path); }

// Overwrites an earlier copy, so a test can put a fixture back to its original state.
void copy_fixture(const TempDir& dir, const char* name) {
    fs::copy_file(DATA + name, dir.file(name), fs::copy_options::overwrite_existing);
}

TEST(Startup, UsageText) {
    Outcome o = run({"-h"});
    EXPECT_EQ(o.status, 0);
    // rfind with position 0 can match only at the start, so a result of 0 means the output begins
    // with this text.
    EXPECT_EQ(o.out.rfind("HELP: kolpe [-t<debug_file>] [-c] [-l<load_file>] [-s<save_file>] <desc_file>\n", 0), 0u);
    // 4194304 is the default arena of run(), 4u << 20 bytes.
    EXPECT_NE(o.out.find("Memory available = 4194304\nMemory used      = 0\n"), std::string::npos);
    // An unknown option has its own status, 2, apart from the 1 of a description that fails.
    EXPECT_EQ(run({"-q"}).status, 2);
}

TEST(Startup, DebugFilesOfTheFixtures) {
    for (const char* name : {"every_keyword", "expressions"}) {
        TempDir dir;
        copy_fixture(dir, (std::string(name) + ".txt").c_str());
        copy_fixture(dir, "waves.txt");
        // The name is passed without .txt, and -t takes its file as a separate argument here;
        // other tests join the two.
        Outcome o = run({"-t", dir.file("debug.txt"), dir.file(name)});
        EXPECT_EQ(o.status, 0) << o.out;
        EXPECT_EQ(o.out.rfind("compilation needed, please wait a moment...\n", 0), 0u) << o.out;
        kolm_test::expect_golden_lines(DATA + name + ".dbg", slurp(dir.file("debug.txt")), name);
    }
}

// The steps build on each other: each run leaves the compiled file in the state the next one
// starts from, so their order matters. The first output line tells which way was taken.
TEST(Startup, CompiledFileReusedRebuiltAndForced) {
    TempDir dir;
    copy_fixture(dir, "every_keyword.txt");
    copy_fixture(dir, "waves.txt");
    const std::string desc = dir.file("every_keyword.txt");
    const std::string kpe = dir.file("every_keyword.kpe");
    auto first_line = [](const Outcome& o) { return o.out.substr(0, o.out.find('\n')); };
    EXPECT_EQ(first_line(run({"-t" + dir.file("dbg"), desc})), "compilation needed, please wait a moment...");
    ASSERT_TRUE(fs::exists(kpe));
    EXPECT_EQ(first_line(run({"-t" + dir.file("d1"), desc})), "using compiled file...");
    EXPECT_EQ(first_line(run({"-t" + dir.file("d1"), "-c", desc})), "compilation needed, please wait a moment...");
    // Touching an included file rebuilds.
    fs::last_write_time(dir.file("waves.txt"), fs::last_write_time(dir.file("waves.txt")) + std::chrono::seconds(1));
    // The included file's time was moved on by one second while the description itself stayed the
    // same, so a rebuild shows that includes are tracked as well.
    EXPECT_EQ(first_line(run({"-t" + dir.file("d1"), desc})), "compilation needed, please wait a moment...");
    // The rebuild must settle the matter at once, even though the include's time may now lie ahead
    // of the compiled file's.
    EXPECT_EQ(first_line(run({"-t" + dir.file("d1"), desc})), "using compiled file...");
    // A damaged compiled file is compiled again.
    {
        // Opening for both input and output keeps the contents; output alone would truncate the
        // file. One byte at offset 40 is replaced and the length stays as it was.
        std::fstream f(kpe, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x55');
    }
    EXPECT_EQ(first_line(run({"-t" + dir.file("d1"), desc})), "compilation needed, please wait a moment...");
    // Without the source the compiled file is all there is, and it serves.
    const std::string before = slurp(dir.file("d1"));
    fs::remove(desc);
    Outcome o = run({"-t" + dir.file("d2"), desc});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(first_line(o), "using compiled file...");
    const std::string after = slurp(dir.file("d2"));
    // The comparison starts at the EDITOR heading, leaving out whatever the debug files hold
    // before it.
    EXPECT_EQ(after.substr(after.find("---------- EDITOR:")), before.substr(before.find("---------- EDITOR:")));
}

TEST(Startup, FailuresSayWhyAndByLine) {
    TempDir dir;
    dir.write("bad.txt", "EDITOR \"x\"\n\nNUM &a\n");
    Outcome o = run({"-t" + dir.file("d"), dir.file("bad")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("Error in " + dir.file("bad.txt") + " line 3: bad number of parameters on the line\n"
                         "Unable to load original file!\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(slurp(dir.file("d")).find("line 3"), std::string::npos);
    Outcome none = run({"-t" + dir.file("d"), dir.file("absent")});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("unable to open file " + dir.file("absent.txt") + " .\n"), std::string::npos) << none.out;
    copy_fixture(dir, "every_keyword.txt");
    copy_fixture(dir, "waves.txt");
    // An arena of 600 bytes is too small for this fixture; the run must report that rather than
    // crash.
    Outcome tiny = run({"-t" + dir.file("d"), dir.file("every_keyword")}, 600);
    EXPECT_NE(tiny.out.find(": no memory left"), std::string::npos) << tiny.out;
}

TEST(Startup, DebugFileNeverOverwritesWhatItDescribes) {
    TempDir dir;
    copy_fixture(dir, "every_keyword.txt");
    copy_fixture(dir, "waves.txt");
    const std::string desc = dir.file("every_keyword.txt");
    // The contents are read before any run, so that the comparisons after the loop show a refusal
    // left both files untouched, not just that it was printed.
    const std::string text = slurp(desc);
    const std::string waves = slurp(dir.file("waves.txt"));
    for (const std::string& target : {desc, dir.file("waves.txt")}) {
        Outcome o = run({"-t" + target, desc});
        EXPECT_EQ(o.status, 1) << target;
        EXPECT_NE(o.out.find("refused"), std::string::npos) << o.out;
    }
    EXPECT_EQ(slurp(desc), text);
    EXPECT_EQ(slurp(dir.file("waves.txt")), waves);
    // This ordinary run creates the compiled file, which the next one then names as its debug
    // file. Status 1 and unchanged bytes are both required.
    run({"-t" + dir.file("dbg"), desc});
    const std::string kpe = slurp(dir.file("every_keyword.kpe"));
    EXPECT_EQ(run({"-t" + dir.file("every_keyword.kpe"), desc}).status, 1);
    EXPECT_EQ(slurp(dir.file("every_keyword.kpe")), kpe);
}

// With no description the editor must still open, take page, box and value keys, and quit with
// status 0. The placeholder name "no editor" is looked for on the dumped screen as well as in the
// debug file.
TEST(Startup, WithoutADescriptionAnEmptyEditor) {
    TempDir dir;
    dir.write("keys.txt", "@snap empty\nPGDOWN\naN\nF6\naX\naX\n");
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"-x", "-w", dir.file("debug.txt")};
    spec.env = {"KOLMTERM=none", "KOLMKEYS=" + dir.file("keys.txt"), "KOLMSCREEN=" + dir.str()};
    kolm_test::ChildResult r = kolm_test::run_child(spec);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(slurp(dir.file("empty.txt")).find("no editor"), std::string::npos);
    EXPECT_NE(slurp(dir.file("debug.txt")).find("EDITOR no editor\n"), std::string::npos);
    EXPECT_NE(r.out.find("Memory used      = "), std::string::npos) << r.out;
}

// Goes through the built program rather than run_kolpe, so it also covers the way from main to the
// usage text.
TEST(Startup, TheProgramPrintsItsUsage) {
    kolm_test::ChildSpec spec;
    spec.program = std::string(KOLM_BIN_DIR) + "/kolpe";
    spec.args = {"-h"};
    kolm_test::ChildResult r = kolm_test::run_child(spec);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("  -s: save file using @save variable\n"), std::string::npos) << r.out;
}

}  // namespace
