#pragma once
// The stretch of time the Note and Event views show: one unit of beats from
// the unit that holds the cursor, one column per `ticks_per_column` ticks,
// from column 4 (at most 75 columns, to column 78).
//
//   u = unit (1..48) beats; t = ticks per column; c = 192 / t columns per beat
//   first beat f = u * (b / u) for the cursor beat b; w = u * c columns
//   column of (beat, tick) = (beat - f) * c + tick / t + 4

#include <cstdint>

#include "seq/song/cell.h"

namespace seq::ui {

inline constexpr int WINDOW_FIRST_COLUMN = 4;
inline constexpr int WINDOW_MAX_COLUMNS = 75;
inline constexpr int HEADER_ROW = 3;   // title and field names
inline constexpr int FIELDS_ROW = 4;   // track title and the cursor fields
inline constexpr int RULER_ROW = 6;

struct TimeWindow {
    int unit = 4;
    int ticks_per_column = 12;
    int columns_per_beat = 16;
    int width = 64;
    std::int32_t first = 0;  // first beat shown
    int label_every = 1;     // beats between labels on the ruler

    std::int32_t end_beat() const { return first + unit; }  // first beat after the window
    std::int32_t start_ticks() const { return song::absolute_ticks(first, 0); }
    std::int32_t end_ticks() const { return song::absolute_ticks(end_beat(), 0); }
    bool holds(std::int32_t beat) const { return beat >= first && beat < end_beat(); }
    bool holds_ticks(std::int32_t abs) const { return abs >= start_ticks() && abs < end_ticks(); }
    int column(std::int32_t beat, int tick) const {
        return static_cast<int>((beat - first) * columns_per_beat) + tick / ticks_per_column + WINDOW_FIRST_COLUMN;
    }
    int column_of_ticks(std::int32_t abs) const {
        return column(abs / song::TICKS_PER_BEAT, abs % song::TICKS_PER_BEAT);
    }
    int last_column() const { return WINDOW_FIRST_COLUMN + width - 1; }
    bool beat_start_column(int col) const { return (col - WINDOW_FIRST_COLUMN) % columns_per_beat == 0; }
};

TimeWindow time_window(int unit, int ticks_per_column, std::int32_t cursor_beat);

}  // namespace seq::ui
