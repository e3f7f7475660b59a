#pragma once
// Code page 437 characters the suite draws by number, and the busy glyphs.

#include <array>
#include <cstdint>

namespace shared::screen {

namespace glyph {
inline constexpr std::uint8_t BLANK = 0x20;
inline constexpr std::uint8_t FULL_STOP = '.';
inline constexpr std::uint8_t COLON = ':';
inline constexpr std::uint8_t BULLET = 0x07;
inline constexpr std::uint8_t RIGHT_ARROW = 0x1A;
inline constexpr std::uint8_t LEFT_ARROW = 0x1B;
inline constexpr std::uint8_t LEFT_RIGHT_ARROW = 0x1D;
inline constexpr std::uint8_t LIGHT_VERTICAL = 0xB3;
inline constexpr std::uint8_t LIGHT_DOWN_AND_LEFT = 0xBF;
inline constexpr std::uint8_t LIGHT_HORIZONTAL = 0xC4;
inline constexpr std::uint8_t FULL_BLOCK = 0xDB;
inline constexpr std::uint8_t LOWER_HALF_BLOCK = 0xDC;
inline constexpr std::uint8_t IDENTICAL_TO = 0xF0;
}  // namespace glyph

// The rotating bar of the busy indicator: index 0 erases it.
inline constexpr int BUSY_GLYPH_COUNT = 5;
inline constexpr std::array<std::uint8_t, BUSY_GLYPH_COUNT> BUSY_GLYPHS = {
    glyph::BLANK, glyph::LIGHT_HORIZONTAL, '\\', glyph::LIGHT_VERTICAL, '/'};

}  // namespace shared::screen
