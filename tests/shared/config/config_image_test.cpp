// Locating the block in a file image, and the block carried by this very
// test program (which links the library like every configurable program).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "shared/config/config_image.h"

namespace shared::config {
namespace {

// Builds small file images out of filler, markers and blocks, and checks which offset the locator
// reports for them, or that it reports none. The last test then uses the running program's own
// executable as the image. It must hold exactly one marker, and the block behind it must equal
// what config_stored() returns.
std::vector<std::uint8_t> image_with(std::size_t before, std::size_t block_bytes, int markers = 1) {
    // The filler 0x90 is no letter of the marker, so it can't form a match by accident.
    std::vector<std::uint8_t> image(before, 0x90);
    const auto marker = config_marker();
    for (int m = 0; m < markers; ++m) {
        image.insert(image.end(), marker.begin(), marker.end());
        // A zero byte stands between the six letters and the block, so the block starts 7 bytes
        // after the marker does.
        image.push_back(0);
        image.insert(image.end(), block_bytes, static_cast<std::uint8_t>(m + 1));
    }
    return image;
}

std::size_t count_markers(const std::vector<std::uint8_t>& image) {
    const auto marker = config_marker();
    std::size_t n = 0;
    std::size_t from = 0;
    while (auto at = find_marker(std::span(image).subspan(from), marker)) {
        ++n;
        // The match is relative to the subspan, so it is added to the start. Going on one byte
        // later finds the next marker without meeting the same one again, and never moves past the
        // end of the image.
        from += *at + 1;
    }
    return n;
}

TEST(ConfigMarker, IsTheSixLetters) {
    const auto m = config_marker();
    EXPECT_EQ(m[0], 'c');
    EXPECT_EQ(m[1], 'O');
    EXPECT_EQ(m[2], 'N');
    EXPECT_EQ(m[3], 'F');
    EXPECT_EQ(m[4], 'I');
    EXPECT_EQ(m[5], 'G');
}

// Expected offsets are the filler length plus 7: 1000 gives 1007, and with two markers the first
// one wins, 5 + 7 = 12. A block that is even one byte short counts as not found.
TEST(LocateConfigBlock, Cases) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::optional<std::size_t> offset;
    };
    std::vector<std::uint8_t> near_miss = image_with(10, CONFIG_BLOCK_SIZE);
    near_miss[10] = 'C';  // case-sensitive: "CONFIG" is not the marker
    const Case cases[] = {
        {"marker at the start", image_with(0, CONFIG_BLOCK_SIZE), 7},
        {"marker inside", image_with(1000, CONFIG_BLOCK_SIZE), 1007},
        {"first of two markers", image_with(5, CONFIG_BLOCK_SIZE, 2), 12},
        {"no marker", std::vector<std::uint8_t>(5000, 0x90), std::nullopt},
        {"other case", near_miss, std::nullopt},
        {"block cut by the end of the file", image_with(10, CONFIG_BLOCK_SIZE - 1), std::nullopt},
        {"empty file", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(locate_config_block(c.image), c.offset) << c.what;
}

TEST(StoredBlock, ThisProgramCarriesItOnceAndReadsItFromThere) {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), {});
    // A second copy of the marker in the program, such as a string literal in a test, could break
    // this count. The marker test above compares single letters and so adds none.
    EXPECT_EQ(count_markers(image), 1u);
    const auto at = locate_config_block(image);
    ASSERT_TRUE(at);
    EXPECT_EQ(image[*at - 1], 0) << "the marker's zero byte";
    const ConfigBlock stored = config_stored();
    for (std::size_t i = 0; i < CONFIG_BLOCK_SIZE; ++i)
        ASSERT_EQ(image[*at + i], stored.bytes()[i]) << "byte " << i;
}

}  // namespace
}  // namespace shared::config
