#include "shared/config/config_image.h"

#include <algorithm>
#include <cstring>

#include "shared/config/config_defaults.h"
#include "shared/config/config_mend.h"

namespace shared::config {

// The marker, its zero byte and the block, contiguous.
struct StoredConfig {
    std::uint8_t marker[CONFIG_MARKER_SIZE];
    std::uint8_t block[CONFIG_BLOCK_SIZE];
};

namespace {

consteval StoredConfig make_stored() {
    StoredConfig s{};
    const char letters[CONFIG_MARKER_LENGTH] = {'c', 'O', 'N', 'F', 'I', 'G'};
    for (std::size_t i = 0; i < CONFIG_MARKER_LENGTH; ++i) s.marker[i] = static_cast<std::uint8_t>(letters[i]);
    s.marker[CONFIG_MARKER_LENGTH] = 0;
    const ConfigBlock defaults = shipped_config();
    for (std::size_t i = 0; i < CONFIG_BLOCK_SIZE; ++i) s.block[i] = defaults.bytes()[i];
    return s;
}

// Flips the case of the letters of "Config" to give the marker; volatile so
// the compiler cannot fold the result into a constant of the program.
volatile std::uint8_t marker_case_flip = 0x20;

}  // namespace
}  // namespace shared::config

// The stored block. External, unmangled and marked used: the library's link
// interface asks the linker for this symbol, so every program that links the
// library carries the block, and the configurator's patches land here.
extern "C" {
[[gnu::used]] constinit shared::config::StoredConfig kolm_config_image = shared::config::make_stored();
}

namespace shared::config {

ConfigBlock config_stored() {
    const std::uint8_t* stored = kolm_config_image.block;
    // The compiler must not assume it knows these bytes: the file may have
    // been patched after the build.
    asm volatile("" : "+r"(stored) : : "memory");
    ConfigBlock::Bytes bytes;
    std::memcpy(bytes.data(), stored, CONFIG_BLOCK_SIZE);
    return ConfigBlock(bytes);
}

ConfigBlock config_load() {
    ConfigBlock block = config_stored();
    config_mend(block);
    return block;
}

std::array<std::uint8_t, CONFIG_MARKER_LENGTH> config_marker() {
    static const char base[] = "Config";
    const std::uint8_t flip = marker_case_flip;
    std::array<std::uint8_t, CONFIG_MARKER_LENGTH> marker{};
    for (std::size_t i = 0; i < CONFIG_MARKER_LENGTH; ++i)
        marker[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(base[i]) ^ flip);
    return marker;
}

std::optional<std::size_t> find_marker(std::span<const std::uint8_t> image,
                                       std::span<const std::uint8_t> pattern) {
    if (pattern.empty() || pattern.size() > image.size()) return std::nullopt;
    const auto it = std::search(image.begin(), image.end(), pattern.begin(), pattern.end());
    if (it == image.end()) return std::nullopt;
    return static_cast<std::size_t>(it - image.begin());
}

std::optional<std::size_t> locate_config_block(std::span<const std::uint8_t> image) {
    const auto marker = config_marker();
    const auto at = find_marker(image, marker);
    if (!at) return std::nullopt;
    const std::size_t block = *at + CONFIG_MARKER_SIZE;
    if (image.size() < block || image.size() - block < CONFIG_BLOCK_SIZE) return std::nullopt;
    return block;
}

}  // namespace shared::config
