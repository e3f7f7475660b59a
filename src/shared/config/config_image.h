#pragma once
// The configuration block as stored in the executable file.
//
// Each configurable program carries, in its initialised data, the six marker
// letters, a zero byte and the 1125-byte block, as one object. The configurator
// finds the first occurrence of the marker in the file and overwrites the block
// in place, so the marker must occur exactly once in the file: nothing else in
// the program may hold those six bytes in a row. Code that searches for the
// marker therefore builds it at run time (config_marker()).
//
// The program never uses the stored object directly: config_load() copies it
// once at start, through a compiler barrier so that the bytes patched into the
// file are what the program sees, and brings every field into its range.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "shared/config/config_block.h"

namespace shared::config {

inline constexpr std::size_t CONFIG_MARKER_LENGTH = 6;
// The block starts after the marker letters and their zero byte.
inline constexpr std::size_t CONFIG_MARKER_SIZE = CONFIG_MARKER_LENGTH + 1;

// The stored block of this executable, as the file holds it (not mended).
ConfigBlock config_stored();

// The run-time copy the program works on: the stored block, mended (config_mend.h).
ConfigBlock config_load();

// The six marker letters, built at run time so that no second copy of them
// lands in the program's file.
std::array<std::uint8_t, CONFIG_MARKER_LENGTH> config_marker();

// First position of pattern in image, if any.
std::optional<std::size_t> find_marker(std::span<const std::uint8_t> image,
                                       std::span<const std::uint8_t> pattern);

// Offset of the configuration block in an executable file's image: the first
// marker's position + 7. Empty when the file carries no marker, or when the
// block after it would run past the end of the image.
std::optional<std::size_t> locate_config_block(std::span<const std::uint8_t> image);

}  // namespace shared::config
