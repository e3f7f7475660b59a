/*
 * Checks how the config and FM blocks are located in a program image, how CMF instrument records
 * overwrite the FM block, and how an installed file is traced to its package. The block searches
 * run first on small images made by image_with, then on the built kol binary, so kol must exist
 * before the tests run. The CMF test reuses one block for its calls, so each check depends on what
 * the earlier loads left there. The package test builds its own list directory and removes it at
 * the end.
 */
#include "tools/config/exe_blocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shared/config/config_block.h"
#include "shared/fm/bank_default.h"
#include "tools/config/exe_replace.h"

namespace tools::config {
namespace {

// Each text is written with its closing zero, so "Config" takes 7 bytes. Indexing is unchecked: at
// + text.size() must stay below size.
std::vector<std::uint8_t> image_with(std::initializer_list<std::pair<std::size_t, std::string>> marks, std::size_t size) {
    std::vector<std::uint8_t> image(size, 0x55);
    for (const auto& [at, text] : marks)
        for (std::size_t i = 0; i <= text.size(); ++i) image[at + i] = i < text.size() ? text[i] : 0;
    return image;
}

// The marker, built at run time as the programs build it, so this file holds no copy.
const std::string CONFIG = [] {
    // XOR with 0x20 flips the case of ASCII letters, so the marker searched for is "cONFIG".
    std::string s = "Config";
    for (char& c : s) c = static_cast<char>(c ^ 0x20);
    return s;
}();

TEST(ExeBlocks, AMarkerCountsOnceAndOnlyWithItsWholeBlock) {
    // Six letters and the zero make 7, so a marker at 100 puts its block at 107.
    const std::size_t whole = 7 + shared::config::CONFIG_BLOCK_SIZE;
    EXPECT_EQ(find_config_block(image_with({{100, CONFIG}}, 100 + whole)), 107u);
    EXPECT_FALSE(find_config_block(image_with({{100, CONFIG}}, 100 + whole - 1))) << "block cut by the end";
    EXPECT_FALSE(find_config_block(image_with({{100, CONFIG}, {3000, CONFIG}}, 6000))) << "found twice";
    // A marker near the end with no room for its block does not count against the real one.
    EXPECT_EQ(find_config_block(image_with({{100, CONFIG}, {5990, CONFIG}}, 6000)), 107u);
    EXPECT_FALSE(find_config_block(image_with({}, 6000)));
    EXPECT_FALSE(find_config_block({}));
}

TEST(ExeBlocks, TheBuiltProgramsCarryBothBlocksOnce) {
    std::ifstream in(std::string(KOLM_BIN_DIR) + "/kol", std::ios::binary);
    ASSERT_TRUE(in) << "kol is built before the tests";
    std::vector<std::uint8_t> kol((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(find_config_block(kol));
    EXPECT_TRUE(find_fm_block(kol));
}

TEST(ExeBlocks, CmfRecordsReplaceTheFirstInstrumentsOnly) {
    shared::fm::FmBank bank{};
    bank[0].bytes[0] = 0x2A;
    bank[130].bytes[12] = 7;
    std::vector<std::uint8_t> cmf = shared::fm::cmf_encode(bank);
    std::vector<std::uint8_t> block(shared::fm::FM_BLOCK_SIZE, 0xEE);

    // A file cut inside record 3: records 0..2 stay loaded, the rest of the block is kept.
    std::vector<std::uint8_t> cut(cmf.begin(), cmf.begin() + shared::fm::CMF_HEADER_SIZE + 3 * 16 + 5);
    // Records take 16 bytes in the file but 13 in the block. The cut leaves 5 bytes of record 3,
    // so block[39], its first byte, keeps the 0xEE fill.
    EXPECT_FALSE(load_cmf_into_block(cut, block).ok());
    EXPECT_EQ(block[0], 0x2A);
    EXPECT_EQ(block[3 * 13], 0xEE);

    EXPECT_TRUE(load_cmf_into_block(cmf, block).ok());
    EXPECT_EQ(block[130 * 13 + 12], 7);
    std::vector<std::uint8_t> not_cmf = {'M', 'T', 'h', 'd'};
    EXPECT_FALSE(load_cmf_into_block(not_cmf, block).ok());
}

TEST(ExeReplace, PackagedFilesAreFoundInDpkgsLists) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("kolconf-dpkg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "kolm:amd64.list") << "/.\n/usr\n/usr/bin/kol\n";
    std::ofstream(dir / "other.md5sums") << "/usr/bin/kolfm\n";
    // The package name is the list's file name up to the colon: "kolm:amd64.list" gives "kolm".
    EXPECT_EQ(owning_package("/usr/bin/kol", dir.string()), "kolm");
    // The path stands only in an .md5sums file, which does not count as a list.
    EXPECT_FALSE(owning_package("/usr/bin/kolfm", dir.string()));
    EXPECT_FALSE(owning_package("/home/me/bin/kol", dir.string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tools::config
