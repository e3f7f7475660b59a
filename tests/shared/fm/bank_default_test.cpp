// The default FM block: its fixed records, its place in the executable file,
// and the musical sense of the shipped programs.
#include "shared/fm/bank_default.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/fm/fm_frequency.h"

namespace shared::fm {
namespace {

FmInstrument hex(std::array<std::uint8_t, 13> b) { return FmInstrument{b}; }

TEST(DefaultFmBank, FixedRecords) {
    FmBank bank = default_fm_bank();
    EXPECT_EQ(bank[0], hex({0x21, 0x31, 0x5A, 0x00, 0xE1, 0xB1, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bank[1], hex({0x21, 0x31, 0x1F, 0x00, 0xE1, 0xB2, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bank[2], hex({0x23, 0x31, 0x21, 0x00, 0xE1, 0xB2, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bank[127], hex({0x30, 0x12, 0x00, 0x08, 0x51, 0xA2, 0x61, 0xF4, 0x00, 0x00, 0x0E, 0x00, 0x00}));
    EXPECT_EQ(bank[128], hex({0x06, 0x02, 0x00, 0x00, 0xEA, 0xEA, 0xF5, 0xF5, 0x00, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ(bank[129], hex({0x06, 0x00, 0x06, 0x00, 0xB8, 0xF7, 0x3F, 0xF6, 0x01, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bank[130], hex({0xD2, 0xC3, 0x00, 0x0E, 0xF7, 0xC5, 0x86, 0xB7, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// Every shipped program must sound: a carrier that attacks, a transposition that
// keeps the middle of the keyboard playable, no bits outside the fields.
TEST(DefaultFmBank, EveryProgramSounds) {
    FmBank bank = default_fm_bank();
    for (int p = 0; p < FM_PROGRAMS; ++p) {
        const auto& b = bank[p].bytes;
        EXPECT_GT(b[5] >> 4, 0) << "program " << p << ": carrier attack 0 never sounds";
        if (b[10] & 1) {
            EXPECT_GT(b[4] >> 4, 0) << "program " << p << ": parallel modulator attack 0";
        }
        int tr = bank[p].transposition();
        EXPECT_GE(tr, -48) << "program " << p;
        EXPECT_LE(tr, 48) << "program " << p;
        EXPECT_TRUE(fm_pitch(60 + tr).has_value()) << "program " << p;
        EXPECT_EQ(b[8] & ~3, 0) << "program " << p;
        EXPECT_EQ(b[9] & ~3, 0) << "program " << p;
        EXPECT_EQ(b[10] & ~15, 0) << "program " << p;
        EXPECT_LE(b[11], 1) << "program " << p;
    }
}

// The marker is found once in the file, and the bank after it is the one the
// program reads: the configurator can rewrite it in place.
// Returns false when the file carries no block at all.
bool expect_block_once(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    if (!in) return true;
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The marker is assembled at run time so this test's own code does not carry it.
    volatile char flip = 0x20;
    std::string marker = "FmIns";
    for (char& c : marker) c = static_cast<char>(c ^ flip);
    marker.push_back('\0');
    std::string_view text(file.data(), file.size());
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return false;
    EXPECT_EQ(text.find(marker.substr(0, 5)), at) << path << ": the marker's letters occur before the block";
    EXPECT_EQ(text.find(marker.substr(0, 5), at + 1), std::string_view::npos) << path << ": marker found twice";
    EXPECT_GE(file.size(), at + FM_BLOCK_MARKER_SIZE + FM_BLOCK_SIZE);
    if (file.size() < at + FM_BLOCK_MARKER_SIZE + FM_BLOCK_SIZE) return true;
    FmBank bank = default_fm_bank();
    for (int r = 0; r < FM_BANK_SIZE; ++r)
        for (int i = 0; i < FM_RECORD_SIZE; ++i)
            if (static_cast<std::uint8_t>(file[at + FM_BLOCK_MARKER_SIZE + r * FM_RECORD_SIZE + i]) != bank[r].bytes[i]) {
                ADD_FAILURE() << path << ": block differs from the bank read at record " << r << " byte " << i;
                return true;
            }
    return true;
}

TEST(DefaultFmBlock, MarkerOnceInThisExecutable) {
    EXPECT_TRUE(expect_block_once("/proc/self/exe")) << "the block is missing";
}

// Run by RewrittenBlockIsReadAtRunTime in a patched copy of this executable.
TEST(DefaultFmBlock, ChildDump) {
    if (!std::getenv("KOLM_FM_CHILD")) GTEST_SKIP() << "only in the patched copy";
    FmBank bank = default_fm_bank();
    std::printf("dump %02X %02X\n", bank[5].bytes[0], bank[6].bytes[12]);
}

// What the configurator does to a program file: new bytes after the marker. The
// program must play those, not the ones it was compiled with.
TEST(DefaultFmBlock, RewrittenBlockIsReadAtRunTime) {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    volatile char flip = 0x20;
    std::string marker = "FmIns";
    for (char& c : marker) c = static_cast<char>(c ^ flip);
    std::size_t at = std::string_view(file.data(), file.size()).find(marker);
    ASSERT_NE(at, std::string_view::npos);
    std::size_t records = at + FM_BLOCK_MARKER_SIZE;
    file[records + 5 * FM_RECORD_SIZE + 0] = 0x77;
    file[records + 6 * FM_RECORD_SIZE + 12] = 100;  // -156: out of range, read as -48

    std::string copy = ::testing::TempDir() + "kolm_fm_patched_" + std::to_string(::getpid());
    {
        std::ofstream out(copy, std::ios::binary);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    ::chmod(copy.c_str(), 0700);
    std::string cmd = "KOLM_FM_CHILD=1 " + copy + " --gtest_filter=DefaultFmBlock.ChildDump 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    std::string dump;
    while (std::fgets(line, sizeof line, pipe))
        if (std::string_view(line).starts_with("dump ")) dump = line;
    ::pclose(pipe);
    std::remove(copy.c_str());
    EXPECT_EQ(dump, "dump 77 D0\n");
}

TEST(DefaultFmBlock, MarkerOnceInThePrograms) {
    int checked = 0;
    for (const char* name : {"kol", "kolfm"}) {
        std::string path = std::string(KOLM_BIN_DIR) + "/" + name;
        if (!std::filesystem::exists(path)) continue;
        // A program that does not link the FM driver yet carries no block.
        if (expect_block_once(path)) ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no kol or kolfm carrying the FM block in " << KOLM_BIN_DIR;
}

}  // namespace
}  // namespace shared::fm
