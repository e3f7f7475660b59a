#include "tools/config/exe_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shared/config/config_block.h"
#include "shared/config/config_image.h"
#include "shared/fm/bank_default.h"
#include "shared/fm/bank_marker.h"

namespace tools::config {

std::optional<std::size_t> find_single_block(std::span<const std::uint8_t> image,
                                             std::span<const std::uint8_t> marker, std::size_t block_size) {
    std::optional<std::size_t> found;
    auto from = image.begin();
    while (true) {
        const auto it = std::search(from, image.end(), marker.begin(), marker.end());
        if (it == image.end()) break;
        const std::size_t block = static_cast<std::size_t>(it - image.begin()) + marker.size();
        if (image.size() - block >= block_size) {
            if (found) return std::nullopt;
            found = block;
        }
        from = it + 1;
    }
    return found;
}

std::optional<std::size_t> find_config_block(std::span<const std::uint8_t> image) {
    const auto letters = shared::config::config_marker();
    std::array<std::uint8_t, shared::config::CONFIG_MARKER_SIZE> marker{};
    std::copy(letters.begin(), letters.end(), marker.begin());
    return find_single_block(image, marker, shared::config::CONFIG_BLOCK_SIZE);
}

std::optional<std::size_t> find_fm_block(std::span<const std::uint8_t> image) {
    std::array<std::uint8_t, shared::fm::FM_BLOCK_MARKER_SIZE> marker{};
    std::memcpy(marker.data(), shared::fm::FM_BLOCK_MARKER, marker.size());  // letters and their zero byte
    return find_single_block(image, marker, shared::fm::FM_BLOCK_SIZE);
}

shared::fm::CmfResult load_cmf_into_block(std::span<const std::uint8_t> cmf, std::span<std::uint8_t> block) {
    using namespace shared::fm;
    FmBank bank;
    for (int r = 0; r < FM_BANK_SIZE; ++r)
        std::memcpy(bank[r].bytes.data(), block.data() + r * FM_RECORD_SIZE, FM_RECORD_SIZE);
    const CmfResult result = cmf_parse(cmf, bank);
    for (int r = 0; r < result.records && r < FM_BANK_SIZE; ++r)
        std::memcpy(block.data() + r * FM_RECORD_SIZE, bank[r].bytes.data(), FM_RECORD_SIZE);
    return result;
}

}  // namespace tools::config
