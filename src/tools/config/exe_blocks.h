#pragma once
// The two blocks a suite executable carries in its file: the configuration
// block after its marker, and the default FM bank after its own.
//
// A marker counts only where the whole block after it lies inside the file,
// and it must be found exactly once: a second match (another executable
// linked in, stray data) leaves it unclear which bytes the program reads, so
// such a file is treated as one without the block.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/fm/bank_cmf.h"

namespace tools::config {

// Offset of the block that follows marker (its letters and zero byte) in
// image, when exactly one whole block is there.
std::optional<std::size_t> find_single_block(std::span<const std::uint8_t> image,
                                             std::span<const std::uint8_t> marker, std::size_t block_size);

std::optional<std::size_t> find_config_block(std::span<const std::uint8_t> image);
std::optional<std::size_t> find_fm_block(std::span<const std::uint8_t> image);

// Copies the instruments of a CMF image into the FM block (131 records of
// 13 bytes): the records the file holds replace the first ones, the rest stay.
// A damaged file keeps the whole records read before the damage.
shared::fm::CmfResult load_cmf_into_block(std::span<const std::uint8_t> cmf, std::span<std::uint8_t> block);

}  // namespace tools::config
