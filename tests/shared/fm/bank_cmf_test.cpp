// CMF banks: the file the suite writes, and what the reader takes from others.
#include "shared/fm/bank_cmf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "shared/fm/bank_default.h"
#include "support/temp_dir.h"

namespace shared::fm {
namespace {

namespace fs = std::filesystem;

// Byte i of record r is seed + r * 13 + i, cut to 8 bits. Because 13 is odd, the first bytes of
// the 131 records differ from one another, so a record read into the wrong slot shows up.
FmBank numbered_bank(int seed) {
    FmBank bank{};
    for (int r = 0; r < FM_BANK_SIZE; ++r)
        for (int i = 0; i < FM_RECORD_SIZE; ++i) bank[r].bytes[i] = static_cast<std::uint8_t>(seed + r * 13 + i);
    return bank;
}

// A CMF image with the given offsets and n records (from numbered_bank(seed)), cut to size bytes.
std::vector<std::uint8_t> image(std::uint16_t inst, std::uint16_t music, int n, int seed, std::size_t size) {
    // The buffer first holds the n records in full, even past size, so the copies below stay
    // inside it; the resize at the end then makes the cut.
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, inst + 16u * n), 0);
    std::memcpy(b.data(), "CTMF", 4);
    b[4] = 1; b[5] = 1;
    // Both offsets are stored low byte first: 2136 is 0x0858, so b[8] is 0x58 and b[9] is 0x08.
    b[6] = inst & 0xFF; b[7] = inst >> 8;
    b[8] = music & 0xFF; b[9] = music >> 8;
    FmBank src = numbered_bank(seed);
    // Records lie 16 bytes apart with 13 in use, and the last three stay zero. Past record 130 the
    // source starts again at record 0, which the 140-record case needs.
    for (int r = 0; r < n; ++r) std::memcpy(b.data() + inst + 16 * r, src[r % FM_BANK_SIZE].bytes.data(), 13);
    b.resize(size);
    return b;
}

class CmfFiles : public ::testing::Test {
protected:
    // tmp must stay above dir, since members are built in declaration order and dir takes its path
    // from tmp.
    kolm_test::TempDir tmp = kolm_test::TempDir::for_test("kolm-cmf");
    fs::path dir = tmp.path();
};

TEST_F(CmfFiles, WrittenLayout) {
    FmBank bank = numbered_bank(1);
    std::string path = (dir / "bank.cmf").string();
    ASSERT_TRUE(cmf_write(path, bank).ok());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 40 header bytes, 131 records of 16 bytes (2096) and 6 bytes of music make 2142; the music
    // offset is thus 2136.
    ASSERT_EQ(b.size(), 2142u);
    auto word = [&](int at) { return b[at] | b[at + 1] << 8; };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CTMF");
    EXPECT_EQ(word(4), 0x0101);
    EXPECT_EQ(word(6), 40);
    EXPECT_EQ(word(8), 2136);
    EXPECT_EQ(word(10), 120);
    EXPECT_EQ(word(12), 96);
    for (int at = 14; at < 36; ++at) EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(word(36), 131);
    EXPECT_EQ(word(38), 0);
    for (int r = 0; r < 131; ++r) {
        EXPECT_TRUE(std::equal(bank[r].bytes.begin(), bank[r].bytes.end(), b.begin() + 40 + 16 * r)) << r;
        EXPECT_EQ(b[40 + 16 * r + 13] | b[40 + 16 * r + 14] | b[40 + 16 * r + 15], 0) << r;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 2136, b.end()), (std::vector<std::uint8_t>{0, 0xFF, 0x2F, 0, 0xFF, 0x2F}));

    FmBank back{};
    CmfResult r = cmf_read(path, back);
    EXPECT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.records, 131);
    EXPECT_EQ(back, bank);
}

TEST(CmfParse, GoodFilesOfOtherShapes) {
    struct Case { const char* what; std::uint16_t inst, music; int n; std::size_t size; int records; };
    // The expected count is the whole 16-byte steps between the two offsets, held to 131: 58 bytes
    // give 3. These images leave the count word at byte 36 zero, so the count must come from the
    // offsets.
    const Case cases[] = {
        {"128 instruments keep the drums", 40, 40 + 128 * 16, 128, 40 + 128 * 16 + 6, 128},
        {"block after a title", 60, 60 + 5 * 16, 5, 60 + 5 * 16 + 10, 5},
        {"more records than a bank: the first 131", 40, 40 + 140 * 16, 140, 40 + 140 * 16, 131},
        {"a final partial record is not an instrument", 40, 40 + 3 * 16 + 10, 3, 40 + 3 * 16 + 16, 3},
        {"no instruments", 40, 40, 0, 46, 0},
    };
    for (const Case& c : cases) {
        // Starting from the default bank rather than zeros shows whether records beyond the file's
        // count are left as they were.
        FmBank bank = default_fm_bank();
        const FmBank before = bank;
        CmfResult r = cmf_parse(image(c.inst, c.music, c.n, 7, c.size), bank);
        EXPECT_TRUE(r.ok()) << c.what << ": " << r.detail;
        EXPECT_EQ(r.records, c.records) << c.what;
        FmBank src = numbered_bank(7);
        for (int i = 0; i < FM_BANK_SIZE; ++i)
            EXPECT_EQ(bank[i], i < c.records ? src[i] : before[i]) << c.what << ", record " << i;
    }
}

TEST(CmfParse, BadFilesChangeNothing) {
    struct Case { const char* what; std::vector<std::uint8_t> bytes; CmfError error; };
    std::vector<std::uint8_t> wrong_magic = image(40, 2136, 131, 1, 2142);
    wrong_magic[0] = 'X';
    // The order of the checks shows in the six-byte case: the magic is right, so a header that
    // ends before the offsets is bad_file, not not_cmf.
    const Case cases[] = {
        {"empty", {}, CmfError::not_cmf},
        {"other magic", wrong_magic, CmfError::not_cmf},
        {"magic only", {'C', 'T', 'M', 'F', 1, 1}, CmfError::bad_file},
        {"instruments inside the header", image(10, 2136, 131, 1, 2142), CmfError::bad_file},
        {"instruments after the music", image(200, 100, 2, 1, 300), CmfError::bad_file},
        {"instruments past the end", image(4000, 5000, 0, 1, 100), CmfError::bad_file},
    };
    for (const Case& c : cases) {
        FmBank bank = default_fm_bank();
        CmfResult r = cmf_parse(c.bytes, bank);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_FALSE(r.detail.empty()) << c.what;
        EXPECT_EQ(bank, default_fm_bank()) << c.what;
    }
}

TEST(CmfParse, BlockCutShortKeepsTheWholeRecordsRead) {
    // The music block is said to lie beyond the end: 5 whole records and a half are there.
    FmBank bank = default_fm_bank();
    // Six records from byte 40 would end at 136; the cut at 128 leaves the sixth with 8 of its 16
    // bytes.
    CmfResult r = cmf_parse(image(40, 2136, 6, 3, 40 + 5 * 16 + 8), bank);
    EXPECT_EQ(r.error, CmfError::bad_file);
    EXPECT_EQ(r.records, 5);
    // offset reports where the data ran out, the file's length of 128, not the start of the broken
    // record at 120.
    EXPECT_EQ(r.offset, 40u + 5 * 16 + 8);
    FmBank src = numbered_bank(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bank[i], src[i]) << i;
    for (int i = 5; i < FM_BANK_SIZE; ++i) EXPECT_EQ(bank[i], default_fm_bank()[i]) << i;
}

TEST_F(CmfFiles, ErrorsOfTheFileSystem) {
    FmBank bank{};
    EXPECT_EQ(cmf_read((dir / "missing.cmf").string(), bank).error, CmfError::cannot_open);
    EXPECT_EQ(cmf_write((dir / "no" / "such" / "dir.cmf").string(), bank).error, CmfError::cannot_create);
}

TEST(CmfMagic, TellsBanksFromSysex) {
    EXPECT_TRUE(cmf_magic(std::vector<std::uint8_t>{'C', 'T', 'M', 'F'}));
    EXPECT_FALSE(cmf_magic(std::vector<std::uint8_t>{0xF0, 0x43, 0x00}));
    // Fewer than four bytes cannot match, even when they agree with the start.
    EXPECT_FALSE(cmf_magic(std::vector<std::uint8_t>{'C', 'T', 'M'}));
}

}  // namespace
}  // namespace shared::fm
