#pragma once
// The Global view's grid: 48 cells at columns 31..78, each `grid_step` beats,
// from the first shown beat `origin`.
//
//   row 3    cell numbers every major period (every 2p below 5), "Z"/"z", jokers
//   row 4    the ruler: bullets, a white circle on major lines, a down
//            triangle where a major line starts a unit
//   row t+5  per track: the content character where the beats hold the
//            filtered kind, '-' where not, the end mark, loop marks, dots
//
// GridGeometry holds what every row of one pass shares.

#include <cstdint>

#include "seq/ui/ui_state.h"

namespace seq::ui {

inline constexpr int GRID_COLUMN = 31;
inline constexpr int GRID_CELLS = 48;
inline constexpr int GRID_LABEL_LIMIT = 43;  // labels start below this cell
inline constexpr int ZOOM_MARK_COLUMN = 78;
// The cursor pages the origin when it passes cell 44, or (idle) comes left of cell 4.
inline constexpr int ORIGIN_PAGE_RIGHT = 44;
inline constexpr int ORIGIN_PAGE_LEFT = 4;

struct GridGeometry {
    std::int32_t origin = 0;
    int step = 1;    // grid_step
    int unit = 4;
    int period = 4;  // major grid period p
    int first_major = 0;  // h: the first cell on a major line
    std::uint8_t content = 0xFE;
    std::uint8_t mask = 0x7F;
};

// The major period for a zoomed grid by unit (1..48); 4 when not zoomed.
int major_period(int unit, bool zoomed);
GridGeometry grid_geometry(const UiState& ui, std::int32_t origin);

inline constexpr const char* GLOBAL_MENU_IDLE =
    "$mute $solo $arch $loop - $insN $delN - $block $track p$unch $joker - $goto - $zoom v$fil";
inline constexpr const char* GLOBAL_MENU_PASS = "$mute $solo - $zoom v$fil $*Center";

}  // namespace seq::ui
