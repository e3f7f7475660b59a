#pragma once
// The text surface: 80 x 50 cells of (CP437 character, attribute), the memory
// the drawing primitives write exactly as they wrote video memory.
//
// A cell is one 16-bit word, character in the low byte and attribute in the
// high byte (the order cell_at reports). Cells are relaxed atomics so the
// timer thread may write the busy glyph while the program's thread draws or a
// presenter reads; on the machines we target these are plain moves.
//
// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink (or a bright
// background, as the presenter is set).

#include <array>
#include <atomic>
#include <cstdint>

#include "shared/screen/geometry.h"

namespace shared::screen {

using Cell = std::uint16_t;

constexpr Cell make_cell(std::uint8_t ch, std::uint8_t attr) {
    return static_cast<Cell>(ch | (attr << 8));
}
constexpr std::uint8_t cell_char(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t cell_attr(Cell c) { return static_cast<std::uint8_t>(c >> 8); }

class Surface {
public:
    Surface() { fill(make_cell(' ', 0x07)); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A cell off the surface reads as 0 (no character, attribute 0).
    Cell get(int index) const {
        return on_surface(index) ? cells_[static_cast<unsigned>(index)].load(std::memory_order_relaxed) : 0;
    }
    // A write off the surface is dropped and counted.
    void set(int index, Cell c) {
        if (!on_surface(index)) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        cells_[static_cast<unsigned>(index)].store(c, std::memory_order_relaxed);
    }
    void set_char(int index, std::uint8_t ch) {
        set(index, make_cell(ch, cell_attr(get(index))));
    }
    void set_attr(int index, std::uint8_t attr) {
        set(index, make_cell(cell_char(get(index)), attr));
    }
    void fill(Cell c) {
        for (auto& cell : cells_) cell.store(c, std::memory_order_relaxed);
    }

    // Writes that fell outside 80 x 50 since construction (or the last reset).
    unsigned long dropped_writes() const { return dropped_.load(std::memory_order_relaxed); }
    void reset_dropped_writes() { dropped_.store(0, std::memory_order_relaxed); }

private:
    std::array<std::atomic<Cell>, CELLS> cells_;
    std::atomic<unsigned long> dropped_{0};
};

}  // namespace shared::screen
