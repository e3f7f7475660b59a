#pragma once
// Geometry of the text surface: 80 columns by 50 rows of cells.
//
// A cell is addressed by its index row * COLUMNS + col; every conversion goes
// through the helpers below so the layout is written down once.

namespace shared::screen {

inline constexpr int COLUMNS = 80;
inline constexpr int ROWS = 50;
inline constexpr int CELLS = COLUMNS * ROWS;
inline constexpr int LAST_COLUMN = COLUMNS - 1;
inline constexpr int LAST_ROW = ROWS - 1;

constexpr bool on_surface(int col, int row) {
    return col >= 0 && col < COLUMNS && row >= 0 && row < ROWS;
}
constexpr bool on_surface(int index) { return index >= 0 && index < CELLS; }
constexpr int cell_index(int col, int row) { return row * COLUMNS + col; }
constexpr int column_of(int index) { return index % COLUMNS; }
constexpr int row_of(int index) { return index / COLUMNS; }

}  // namespace shared::screen
