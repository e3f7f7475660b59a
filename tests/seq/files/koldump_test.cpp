// koldump against small fixtures: its JSON and text output are compared
// with the expected files beside the fixtures (KOLM_ACCEPT=1 rewrites them
// after a deliberate change), and --save round trips through it.
#include <gtest/gtest.h>

#include "seq/files/song_loader.h"
#include "seq/song/song.h"
#include "shared/config/config_image.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "support/temp_dir.h"
#include "support/golden_file.h"

namespace {

namespace fs = std::filesystem;

const std::string BIN = std::string(KOLM_BIN_DIR) + "/koldump";
const std::string DATA = std::string(KOLM_TEST_DATA) + "/files";

// The status stays -1 when the command could not be started or did not exit normally, so it never
// matches an expected exit status.
struct Output {
    int status = -1;
    std::string out, err;
};

// The arguments go to the shell as they are: callers quote their own paths and may add a
// redirection of standard output.
Output koldump(const std::string& args) {
    Output r;
    const kolm_test::TempDir tmp("koldump-err");
    // popen hands back standard output only, so standard error goes to a file in a directory that
    // lives until this function returns.
    const std::string err_path = tmp / "stderr";
    std::string cmd = "'" + BIN + "' " + args + " 2>'" + err_path + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // Reads to the end of the output before pclose, since a child blocked on a full pipe would
    // never exit.
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Read only after pclose has waited for the command, when its error text is complete.
    std::ifstream e(err_path);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

using kolm_test::expect_golden;
using kolm_test::read_golden;

class Koldump : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a build without the tool
        // reports skipped tests and not failures.
        if (!fs::exists(BIN)) GTEST_SKIP() << BIN << " is not built";
    }
    // Declared before dir, which is initialised from it; members are built in the order of
    // declaration.
    kolm_test::TempDir tmp{"kolm-koldump"};
    std::string dir = tmp.str();
};

TEST_F(Koldump, PrintsTheExpectedJsonAndText) {
    for (const char* name : {"tiny.kol", "tiny.mid"}) {
        Output r = koldump("--json '" + DATA + "/" + name + "'");
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        expect_golden(DATA + "/" + name + ".json", r.out);
    }
    Output t = koldump("'" + DATA + "/tiny.kol'");
    EXPECT_EQ(t.status, 0);
    // The first line names the file as given; the rest is compared.
    EXPECT_EQ(t.out.substr(0, t.out.find('\n')), DATA + "/tiny.kol: kolm song file, version 12");
    // The first line is left out because it holds the data directory, which differs between
    // machines. Without any newline, npos + 1 wraps to 0 and the whole output is compared.
    expect_golden(DATA + "/tiny.kol.txt", t.out.substr(t.out.find('\n') + 1));
}

TEST_F(Koldump, SaveRoundTripsThroughBothFormats) {
    Output r = koldump("--save '" + dir + "/a.kol' '" + DATA + "/tiny.kol'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_golden(dir + "/a.kol"), read_golden(DATA + "/tiny.kol"));  // byte for byte

    r = koldump("--save '" + dir + "/b.mid' '" + DATA + "/tiny.mid'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The MIDI file is compared by its decoded content, not by its bytes: the JSON of the written
    // copy must equal the expected JSON of the original.
    EXPECT_EQ(koldump("--json '" + dir + "/b.mid'").out, read_golden(DATA + "/tiny.mid.json"));

    r = koldump("--save '" + dir + "/c.mid' --format0 '" + DATA + "/tiny.mid'");
    ASSERT_EQ(r.status, 0) << r.err;
    Output c = koldump("--json '" + dir + "/c.mid'");
    EXPECT_NE(c.out.find("\"save_format\":1"), std::string::npos);
}

// Names from a song file are code page 437 and come out as UTF-8; no control
// byte reaches the text output, so grep reads it as text.
TEST_F(Koldump, TextFromFilesComesOutAsUtf8) {
    auto song = std::make_unique<seq::song::Song>();
    // The order matters: && creates the pool first and sets up the slots only if that worked, and
    // the track is created after both.
    ASSERT_TRUE(song->pool.pool_create(seq::song::DEFAULT_FREE_BYTES) && song->init_slots());
    ASSERT_TRUE(song->create_track(2, 0));
    // Three bytes need converting: 82 is e acute, 01 the smiling face that code page 437 shows for
    // that control code, and E1 the sharp s. The spaces also end the hex escapes, which would
    // otherwise take in any hex digit that follows.
    std::strncpy(song->slots[0].name, "Caf\x82 \x01 \xe1", seq::song::NAME_SIZE - 1);
    ASSERT_TRUE(seq::files::save_song(dir + "/names.kol", seq::song::SAVE_NATIVE, *song, shared::config::config_load(),
                                      false));
    Output r = koldump("'" + dir + "/names.kol'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("track 0 \"Caf\u00e9 \u263a \u00df\""), std::string::npos) << r.out;
    // Taken as unsigned char so that UTF-8 bytes from 0x80 up count as large values; as signed
    // char they would be negative and fail the check.
    for (unsigned char c : r.out) EXPECT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int(c);
}

TEST_F(Koldump, FailuresGoToStandardErrorWithAnExitStatus) {
    std::ofstream(dir + "/bad.kol") << "KOLM\x0d";
    std::ofstream(dir + "/text.txt") << "hello";
    // A FIFO (with no writer) and a directory named as the song: refused at once.
    ASSERT_EQ(::mkfifo((dir + "/pipe.kol").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder.kol");
    const std::string tiny = read_golden(DATA + "/tiny.mid");
    // Cutting three bytes off the end leaves a valid start, so loading fails only part of the way
    // through. The expected message stops before the byte number, which depends on the fixture.
    std::ofstream(dir + "/cut.mid", std::ios::binary) << tiny.substr(0, tiny.size() - 3);
    const std::string cut_at = "cut.mid: Loading error at byte ";
    // Status 1 means a file could not be read or written, 2 that the command line was wrong. Each
    // message is only searched for within standard error, so text around it is free to vary.
    struct Case { std::string args; int status; const char* message; } cases[] = {
        {"'" + dir + "/none.kol'", 1, "none.kol: Unable to open file: No such file or directory"},
        {"'" + dir + "/pipe.kol'", 1, "pipe.kol: Unable to open file: Not a regular file"},
        {"'" + dir + "/folder.kol'", 1, "folder.kol: Unable to open file: Is a directory"},
        {"'" + dir + "/text.txt'", 1, "Unknown file type"},
        {"'" + dir + "/bad.kol'", 1, "bad.kol: Loading error at byte 4: damaged file head"},
        {"'" + dir + "/cut.mid'", 1, cut_at.c_str()},
        {"--save '" + dir + "/no/such/dir.kol' '" + DATA + "/tiny.kol'", 1,
         "/no/such/dir.kol: No such file or directory"},
        {"", 2, "usage"},
        {"--bogus x", 2, "usage"},
        {"'" + DATA + "/tiny.kol' --save", 2, "koldump: --save needs the name of the file to write"},
        {"a.kol b.kol", 2, "koldump: one FILE at a time (a.kol, then b.kol)"},
    };
    for (const Case& c : cases) {
        Output r = koldump(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        // A failure must leave standard output empty, so that a reader of the JSON never gets half
        // a result.
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(koldump("-h").status, 0);
    // Output that cannot be written is a failure too, in text and JSON.
    for (const char* option : {"", "--json "}) {
        // On Linux /dev/full opens normally but fails every write for lack of space. The
        // redirection applies to standard output alone, so the message still reaches the error
        // file.
        Output full = koldump(std::string(option) + "'" + DATA + "/tiny.kol' >/dev/full");
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_NE(full.err.find("koldump: cannot write the output"), std::string::npos) << option << full.err;
    }
}

}  // namespace
