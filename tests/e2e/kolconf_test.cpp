// kolconf on a copy of the built kol, as a user configures their own copy:
// the settings the copy then runs with, the FM bank it then plays, and every
// way the rewrite can fail leaving the program intact.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kol_run.h"
#include "shared/config/config_block.h"
#include "shared/fm/bank_cmf.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

namespace fs = std::filesystem;
namespace off = shared::config::offset;

// Runs kolconf on throwaway copies of kol and checks its messages, the bytes it leaves and how the
// copy behaves afterwards. KolCopy owns the scratch directory and the copy; its kolconf() starts
// the tool there, and running_config() then starts the copy itself to learn which settings it
// really loaded. "Nothing written" is tested as byte equality with the built kol. A second write
// to the same copy needs -n, because an existing kol.bak stops the tool.
std::string kolconf_path() { return KOLM_BIN_DIR "/kolconf"; }

// Binary mode keeps every byte as stored. A file that can't be opened gives an empty string, which
// the size check in running_config reports.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A scratch directory holding a copy of kol to configure.
struct KolCopy {
    // Must stay declared before kol: members are initialised in declaration order, and the path
    // below is built from it.
    Scratch dir{"kolconf"};
    fs::path kol = dir / "kol";
    KolCopy() { fs::copy_file(kol_path(), kol); }

    // Runs in the scratch directory, so tests can pass bare names such as -ekol and my.cfg. A
    // wrapper is a shell prefix that sets up limits or signals before kolconf starts.
    RunResult kolconf(std::vector<std::string> args, const std::string& wrapper = "") const {
        RunSpec spec;
        spec.program = kolconf_path();
        spec.args = std::move(args);
        if (!wrapper.empty()) {
            // With sh -c, the first word after the script becomes $0 and the rest become $@, so
            // the quoted pair expands to kolconf and its arguments unchanged, spaces included.
            spec.args.insert(spec.args.begin(), {"-c", wrapper + " \"$0\" \"$@\"", kolconf_path()});
            spec.program = "/bin/sh";
        }
        spec.cwd = dir.dir().string();
        return run(spec);
    }

    // The settings block the copy runs with.
    shared::config::ConfigBlock running_config() const {
        // The run's own status is not looked at; the dump file it leaves is the result.
        RunSpec spec;
        spec.program = kol.string();
        spec.args = {"-h"};
        spec.cwd = dir.dir().string();
        spec.env = {"KOLMTERM=none", "KOLMCFGDUMP=" + (dir / "cfg.dump").string()};
        run(spec);
        const std::string dump = bytes_of(dir / "cfg.dump");
        shared::config::ConfigBlock block;
        EXPECT_EQ(dump.size(), shared::config::CONFIG_BLOCK_SIZE);
        // Copies no more than the smaller of the two sizes, so a missing or short dump fails the
        // check above without reading past its end.
        std::copy_n(dump.begin(), std::min(dump.size(), block.bytes().size()), block.bytes().begin());
        return block;
    }
};

TEST(Kolconf, SettingsReachTheConfiguredProgram) {
    KolCopy c;
    // The last line ends in \r\n on purpose: a carriage return must not spoil the value before it.
    c.dir.write("my.cfg",
                "# my settings\n"
                "A_GEN 0 7 0\n"
                "SYSEXPAUSE 500\n"
                "METRONOME 1 1\n"
                "METROMIDI 17 36 127 37 90\n"
                "TEMPO 300\n"
                "LOCALCTRL 0 3\n"
                "COUNTDOWN 300 2\n"
                "FILENAME mysong.kol 2\n"
                "MACRO2 97 328 13 -1\n"
                "ZAP 1 60\n"
                "MIXER 3 6\n"
                "METROBLINK 0\r\n");
    const RunResult r = c.kolconf({"-ekol", "my.cfg"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  A_GEN 0 7 0 -> COLOR 70 -> OK\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Config file OK.\nBackup under kol.bak .\nWriting file kol\n"), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(c.dir / "kol.bak"), bytes_of(kol_path())) << "the backup is the old program";
    // The rewritten file must stay executable, since running_config starts it next.
    EXPECT_TRUE(fs::status(c.kol).permissions() == fs::status(kol_path()).permissions()) << "mode kept";

    const auto b = c.running_config();
    // The 7 of "0 7 0" lands in the high half of the byte, giving 0x70.
    EXPECT_EQ(b.A_GEN(), 0x70);
    EXPECT_EQ(b.SYSEXPAUSE(), 200000u);
    // The two switches of "METRONOME 1 1" share one value as bits: 1 + 2 = 3.
    EXPECT_EQ(b.METRONOME(), 3);
    // Channels are written from 1 and stored as a bank of sixteen plus a channel from 0: 17 - 1 =
    // 16, so bank 1, channel 0.
    EXPECT_EQ(b.metro_bank(), 1);
    EXPECT_EQ(b.metro_channel(), 0);
    // 300 is above the limit and is cut to 239 rather than refused.
    EXPECT_EQ(b.TEMPO(), 239);
    EXPECT_EQ(b.local_mode(), 0);
    // The state is stored 15 higher than it is written, so 3 becomes 18.
    EXPECT_EQ(b.local_state(), 3 + 15);
    // 300 does not fit in a byte, so this also shows that the countdown is stored in 16 bits.
    EXPECT_EQ(b.u16(off::record_countdown), 300);
    EXPECT_EQ(b.u16(off::play_countdown), 2);
    EXPECT_EQ(b.u8(off::save_format), 2);
    // Each macro takes 96 bytes and each key code 2, so this is the second code of macro 2, 194
    // bytes after MACRO0.
    EXPECT_EQ(b.s16(off::MACRO0 + 2 * 96 + 2), 328);
    EXPECT_EQ(b.u8(off::ZAP), 60);
    EXPECT_EQ(b.master_volume(), 3);
    EXPECT_EQ(b.fm_volume(), 6);
    EXPECT_EQ(b.METROBLINK(), 0);

    // Again without -n: the backup exists, so nothing is written.
    const std::string configured = bytes_of(c.kol);
    // 90 differs from the 239 already in the copy, so a write that went through would show.
    c.dir.write("other.cfg", "TEMPO 90\n");
    const RunResult again = c.kolconf({"-ekol", "other.cfg"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("kol.bak already exists: unable to backup!!!"), std::string::npos) << again.out;
    EXPECT_EQ(bytes_of(c.kol), configured);
    // With -n it goes through.
    EXPECT_EQ(c.kolconf({"-n", "other.cfg", "-ekol"}).status, 0);
    EXPECT_EQ(c.running_config().TEMPO(), 90);
}

TEST(Kolconf, AFailingLineWritesNothing) {
    KolCopy c;
    // The valid first line matters: settings accepted before the failing line must not reach the
    // program either.
    c.dir.write("bad.cfg", "TEMPO 100\n\tMIXER 1 1\nMIXER 2 2\n");
    const RunResult r = c.kolconf({"-ekol", "bad.cfg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("  TEMPO 100 -> OK\n  \tMIXER 1 1 -> ERROR\nUnable to understand this line.\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MIXER 2 2"), std::string::npos) << "parsing stops at the first failure";
    EXPECT_EQ(bytes_of(c.kol), bytes_of(kol_path()));
    // No backup either, so a bad config file leaves the directory as it was.
    EXPECT_FALSE(fs::exists(c.dir / "kol.bak"));

    const RunResult missing = c.kolconf({"-ekol", "nothere.cfg"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("Unable to open config file."), std::string::npos);
}

TEST(Kolconf, FilesWithoutTheBlockAreRefused) {
    KolCopy c;
    c.dir.write("my.cfg", "TEMPO 100\n");
    fs::copy_file("/bin/true", c.dir / "true");
    const RunResult r = c.kolconf({"-etrue", "my.cfg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("No CONFIG chunk found !..."), std::string::npos) << r.out;
    // none.cmf does not exist, yet the message is about the program: the missing chunk is reported
    // first.
    const RunResult fm = c.kolconf({"-e" + kolconf_path(), "-fnone.cmf"});
    EXPECT_EQ(fm.status, 1) << "kolconf itself carries no FM bank";
    EXPECT_NE(fm.out.find("No FM chunk found !..."), std::string::npos) << fm.out;
    const RunResult none = c.kolconf({"-enothere", "my.cfg"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("Unable to open nothere ."), std::string::npos) << none.out;
}

TEST(Kolconf, UsageHelpVersionAndExplanation) {
    KolCopy c;
    const RunResult usage = c.kolconf({});
    EXPECT_EQ(usage.status, 0);
    // rfind with position 0 matches only at the very start, so this is a "starts with" test.
    EXPECT_EQ(usage.out.rfind("usage: kolconf [-e<file>] [-n] [-m] [-f<cmffile>.CMF] <configfile>.CFG .\n", 0), 0u)
        << usage.out;
    EXPECT_EQ(c.kolconf({"--help"}).out, usage.out);
    const RunResult version = c.kolconf({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("kolconf (KOLM) 1.0"), std::string::npos) << version.out;
    EXPECT_EQ(c.kolconf({"-z"}).status, 1);

    c.dir.write("m.cfg", "MACRO4 97 328 13 1 -1\nTEMPO 100\n");
    const RunResult m = c.kolconf({"-m", "-ekol", "m.cfg"});
    EXPECT_EQ(m.status, 0);
    // Each code is shown as its key: 97 is [a], 328 UP, 13 ENTER and 1 ^A, with -1 ending the
    // list. The TEMPO line produces no output here.
    EXPECT_EQ(m.out, "MACRO4 97 328 13 1 -1\n# macro4: [a] UP ENTER ^A \n\n");
    EXPECT_EQ(bytes_of(c.kol), bytes_of(kol_path())) << "-m writes nothing";
}

TEST(Kolconf, TheDefaultProgramIsTheKolBesideIt) {
    // kolconf in a directory of its own, beside a kol: -e is not needed.
    KolCopy c;
    fs::copy_file(kolconf_path(), c.dir / "kolconf");
    c.dir.write("my.cfg", "TEMPO 77\n");
    // This directory has no kol, so a search from the working directory would fail. my.cfg has the
    // same content in both places, which leaves the program's location as the only thing tested.
    Scratch elsewhere("elsewhere");
    elsewhere.write("my.cfg", "TEMPO 77\n");
    RunSpec spec;
    spec.program = (c.dir / "kolconf").string();
    spec.args = {"-n", "my.cfg"};
    spec.cwd = elsewhere.dir().string();
    const RunResult r = run(spec);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(c.running_config().TEMPO(), 77);
}

TEST(Kolconf, ConfigPositionIsWhereTheLinkerPutTheBlock) {
    KolCopy c;
    c.dir.write("t.cfg", "TEMPO 100\n");
    const RunResult r = c.kolconf({"-n", "-ekol", "t.cfg"});
    const auto at = r.out.find("Config position: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // "Config position: " is 17 characters long; stol then reads the decimal number and stops at
    // whatever follows it.
    const long position = std::stol(r.out.substr(at + 17));
    // The symbol's file offset: its address less its section's address plus the section's offset.
    const std::string cmd = "objdump -t -h " + kol_path() +
                            " | awk '$NF==\"kolm_config_image\"{sym=$1; sec=$4} "
                            "$2==\".data\"{addr=$4; off=$6} END{print sym, sec, addr, off}'";
    // The symbol's row has its address in column 1 and its section in column 4; the section's row
    // has its address in column 4 and its file offset in column 6.
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char sym[64] = {}, sec[64] = {}, addr[64] = {}, offs[64] = {};
    // A missing symbol or section prints as an empty field, so fewer than four words are read and
    // the test stops here.
    ASSERT_EQ(std::fscanf(p, "%63s %63s %63s %63s", sym, sec, addr, offs), 4);
    ::pclose(p);
    // The address and offset were taken from .data, so the sum below holds only if the symbol
    // lives there.
    ASSERT_STREQ(sec, ".data");
    const long file_offset = std::stol(sym, nullptr, 16) - std::stol(addr, nullptr, 16) + std::stol(offs, nullptr, 16);
    // For example, a symbol at 0x5040 in a section at 0x5000 with offset 0x4000 lies at 0x4040, or
    // 16448, and kolconf would print 16455.
    EXPECT_EQ(position, file_offset + 7);
}

TEST(Kolconf, ABankFromACmfFileIsPlayedByDefault) {
    KolCopy c;
    shared::fm::FmBank bank{};
    bank[0].bytes = {0x2A, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00};
    const auto cmf = shared::fm::cmf_encode(bank);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before kolconf opens it.
    std::ofstream(c.dir / "bank.cmf", std::ios::binary).write(reinterpret_cast<const char*>(cmf.data()),
                                                                static_cast<std::streamsize>(cmf.size()));
    const RunResult r = c.kolconf({"-n", "-ekol", "-fbank.cmf"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("CMF file OK.\n2A 21 10 00 F0 F0 11 11 "), std::string::npos) << r.out;

    // One FM note on program 0: the operator registers get the bank's bytes.
    ASSERT_TRUE(write_song((c.dir / "fm.kol").string(), 120, {one_note_per_beat("fm", 17, 60, 1)}));
    RunSpec spec = kol_spec(c.dir, "", {"-s", "-q", "fm.kol"});
    spec.program = c.kol.string();
    const RunResult played = run(spec);
    EXPECT_EQ(played.status, 0) << played.out;
    // "MICROSECONDS REG VALUE": some voice's modulator register 0x20..0x35 gets the bank's first byte.
    std::istringstream opl(bytes_of(c.dir / "opl.log"));
    bool heard = false;
    long us = 0;
    unsigned reg = 0, value = 0;
    // Lines that don't parse as three values are skipped. Any modulator register will do, since
    // the test does not fix which voice takes the note.
    for (std::string line; std::getline(opl, line);)
        if (std::sscanf(line.c_str(), "%ld %x %x", &us, &reg, &value) == 3 && reg >= 0x20 && reg <= 0x35 &&
            value == 0x2A)
            heard = true;
    EXPECT_TRUE(heard) << "the note plays the bank's instrument 0";

    // A damaged bank is said, and the program is still written with what was whole.
    std::ofstream(c.dir / "short.cmf", std::ios::binary).write(reinterpret_cast<const char*>(cmf.data()), 100);
    const RunResult bad = c.kolconf({"-n", "-ekol", "-fshort.cmf"});
    // Status 1 does not mean an untouched program here, unlike after a bad config line: the bytes
    // are still reported as written.
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Bad CMF file."), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("bytes written."), std::string::npos) << bad.out;
}

TEST(Kolconf, AFailedWriteLeavesProgramAndBackupIntact) {
    KolCopy c;
    c.dir.write("t.cfg", "TEMPO 100\n");
    // Files may grow to 1 MB only, and the signal that would end kolconf is ignored: the write fails.
    const RunResult r = c.kolconf({"-ekol", "t.cfg"}, "trap '' XFSZ; exec prlimit --fsize=1000000");
    // An ignored signal stays ignored across exec, so kolconf lives to see the write fail and
    // report it. The built kol must be larger than 1,000,000 bytes for the limit to take effect.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Write failed"), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(c.kol), bytes_of(kol_path()));
    EXPECT_EQ(bytes_of(c.dir / "kol.bak"), bytes_of(kol_path()));
    // Whatever working file the rewrite used must be gone too: only the program, its backup and
    // the config file may remain.
    for (const auto& e : fs::directory_iterator(c.dir.dir()))
        EXPECT_TRUE(e.path().filename() == "kol" || e.path().filename() == "kol.bak" ||
                    e.path().filename() == "t.cfg") << "left behind: " << e.path();
}

TEST(Kolconf, ReadOnlyProgramsAreConfiguredAsACopy) {
    // Root passes permission checks, so the missing write bit would not stop kolconf and the
    // refusal could not be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    KolCopy c;
    c.dir.write("t.cfg", "TEMPO 100\n");
    // This replaces the whole mode, leaving the owner read and execute but no write bit.
    fs::permissions(c.kol, fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult r = c.kolconf({"-ekol", "t.cfg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("configures a copy of your own"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kolm_e2e
