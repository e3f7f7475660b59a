// fmbuild and fmlist on real banks: our own, the ALSA tools' std.sb and
// drums.sb, and Freedoom's GENMIDI, each turned into the instrument text and
// taken round text -> CMF -> text -> CMF; an independent CMF reader
// (libadplug's player) loads every bank we write.
#include <gtest/gtest.h>

#include <adplug/cmf.h>
#include <adplug/fprovide.h>
#include <adplug/silentopl.h>

#include <filesystem>
#include <random>

#include "foreign_banks.h"
#include "kol_run.h"
#include "shared/fm/bank_cmf.h"
#include "shared/fm/bank_default.h"

namespace kolm_e2e {
namespace {

using shared::fm::FmBank;

RunResult tool(const std::string& name, const Scratch& dir, std::vector<std::string> args) {
    RunSpec spec;
    spec.program = std::string(KOLM_BIN_DIR "/") + name;
    spec.args = std::move(args);
    spec.cwd = dir.dir().string();
    return run(spec);
}

bool adplug_loads(const std::filesystem::path& cmf) {
    CSilentopl opl;
    CcmfPlayer player(&opl);
    // Loading reads the header and the instrument block. (Playing is no test:
    // the player rewinds an empty song at its end without any delay, forever.)
    return player.load(cmf.string(), CProvider_Filesystem());
}

// text -> a.cmf -> a.txt -> b.cmf: the records survive and the two banks match byte for byte.
void round_trip(const std::string& what, const FmBank& bank, int records) {
    SCOPED_TRACE(what);
    Scratch dir("-" + what);
    dir.write("src.txt", bank_as_text(bank, records));

    RunResult r = tool("fmbuild", dir, {"src.txt", "a.cmf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Conversion done: " + std::to_string(records) + " instruments.\n");
    FmBank back{};
    ASSERT_TRUE(shared::fm::cmf_read((dir / "a.cmf").string(), back).ok());
    for (int n = 0; n < records; ++n) EXPECT_EQ(back[n], bank[n]) << "record " << n;
    EXPECT_TRUE(adplug_loads(dir / "a.cmf"));

    r = tool("fmlist", dir, {"a.cmf", "a.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Conversion done: 131 instruments.\n");
    r = tool("fmbuild", dir, {"a.txt", "b.cmf"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Conversion done: 131 instruments.\n");
    EXPECT_EQ(dir.read("a.cmf"), dir.read("b.cmf"));
    EXPECT_EQ(dir.read("a.cmf").size(), 2142u);
}

TEST(FmBanks, OurBanksGoRoundTextAndCmf) {
    // The default block, and a bank of every field at random (only what the text shows).
    round_trip("default", shared::fm::default_fm_bank(), 131);
    std::mt19937 random(7);
    FmBank bank{};
    for (auto& r : bank) {
        for (int i = 0; i < 8; ++i) r.bytes[i] = static_cast<std::uint8_t>(random());
        r.bytes[8] = random() & 3;
        r.bytes[9] = random() & 3;
        r.bytes[10] = random() & 15;
        r.bytes[11] = random() & 1;
        r.bytes[12] = static_cast<std::uint8_t>(static_cast<int>(random() % 97) - 48);
    }
    round_trip("random", bank, 131);
}

TEST(FmBanks, TheAlsaToolsBanksGoRoundTextAndCmf) {
    for (const char* name : {"std.sb", "drums.sb"}) {
        const std::string path = std::string("/usr/share/sounds/opl3/") + name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (Debian package alsa-tools)";
        int records = 0;
        const auto bank = read_sb_bank(path, records);
        ASSERT_TRUE(bank.has_value()) << path;
        EXPECT_GE(records, 40) << path;
        round_trip(name, *bank, records);
    }
}

TEST(FmBanks, FreedoomsGenmidiGoesRoundTextAndCmf) {
    const std::string path = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (Debian package freedoom)";
    const auto bank = read_genmidi_bank(path);
    ASSERT_TRUE(bank.has_value());
    round_trip("genmidi", *bank, 131);
}

TEST(FmConverters, UsageFailuresAndTheirStatus) {
    Scratch dir;
    struct Case { const char* tool; std::vector<std::string> args; int status; std::string out; };
    const std::string fmlist_help =
        "help: fmlist <cmffile> <textfile> [-]\nconverts the instrument block of a binary CMF file to a text file\n"
        "(or a C structure if the 3rd argument is used).\n";
    const std::string fmbuild_help =
        "help: fmbuild <textfile> <cmffile>\nconverts a text file describing OPL2-FM instruments to a binary CMF file.\n";
    dir.write("words.txt", "no instruments here\n");
    dir.write("short.cmf", std::string("CTMF\x01\x01\x28\x00\x58\x08", 10) + std::string(100, '\x11'));
    const Case cases[] = {
        {"fmlist", {}, 1, fmlist_help},
        {"fmlist", {"only.cmf"}, 1, fmlist_help},
        {"fmlist", {"-h"}, 0, fmlist_help},
        {"fmbuild", {"x"}, 1, fmbuild_help},
        {"fmbuild", {"-h"}, 0, fmbuild_help},
        {"fmlist", {"missing.cmf", "out.txt"}, 1, "Unable to open input file missing.cmf.\n"},
        {"fmlist", {"words.txt", "out.txt"}, 1, "Input file words.txt is not a CMF file.\n"},
        {"fmlist", {"short.cmf", "short.txt"}, 1, "Input file short.cmf is a bad CMF file.\n"},
        {"fmbuild", {"missing.txt", "out.cmf"}, 1, "Unable to read input file missing.txt.\n"},
        {"fmbuild", {"words.txt", "no/such/dir/out.cmf"}, 1, "Unable to write output file no/such/dir/out.cmf.\n"},
        {"fmbuild", {"words.txt", "empty.cmf"}, 0, "Conversion done: 0 instruments.\n"},
        {"fmlist", {"empty.cmf", "no/such/dir/out.txt"}, 1, "Unable to open output file no/such/dir/out.txt.\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = tool(c.tool, dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.tool << " " << (c.args.empty() ? "" : c.args[0]) << ": " << r.out;
        EXPECT_EQ(r.out, c.out) << c.tool;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
    // A block cut short is listed as far as it goes: six whole records here.
    EXPECT_NE(dir.read("short.txt").find("\n005 "), std::string::npos);
    EXPECT_EQ(dir.read("short.txt").find("\n006   0 0 0 0 00 0 00 00 00 00 00 0    0 0 0 0 00 0 00 00 00 00 00 0  0 0 0 +00"),
              dir.read("short.txt").find("\n006 "));
}

TEST(FmConverters, SwappedArgumentsLeaveTheBankAlone) {
    Scratch dir;
    ASSERT_TRUE(shared::fm::cmf_write((dir / "bank.cmf").string(), shared::fm::default_fm_bank()).ok());
    ASSERT_EQ(tool("fmlist", dir, {"bank.cmf", "bank.txt"}).status, 0);
    const std::string bank = dir.read("bank.cmf");
    const RunResult r = tool("fmlist", dir, {"bank.txt", "bank.cmf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Input file bank.txt is not a CMF file.\n");
    EXPECT_EQ(dir.read("bank.cmf"), bank);
    // The initialiser form: 131 rows and the blank lines after 127, 128 and 129.
    ASSERT_EQ(tool("fmlist", dir, {"bank.cmf", "rows.h", "-"}).status, 0);
    const std::string rows = dir.read("rows.h");
    EXPECT_EQ(rows.rfind("/*000*/ { 0x21,0x31,0x5A,0x00,0xE1,0xB1,0x15,0xF7,0x00,0x00,0x00,0x00,0x00 },\n", 0), 0u);
    EXPECT_NE(rows.find("},\n\n/*128*/ { 0x06,0x02,0x00,0x00,0xEA,0xEA,0xF5,0xF5,0x00,0x00,0x01,0x01,0x00 },\n\n/*129*/"),
              std::string::npos);
}

}  // namespace
}  // namespace kolm_e2e
