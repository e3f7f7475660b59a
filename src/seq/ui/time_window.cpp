/*
 * Computes which beats and columns a time view shows, forcing out-of-range input into range so
 * that later divisions never meet a zero.
 */
#include "seq/ui/time_window.h"

#include <algorithm>

namespace seq::ui {

TimeWindow time_window(int unit, int ticks_per_column, std::int32_t cursor_beat) {
    TimeWindow w;
    w.unit = std::clamp(unit, 1, 48);
    w.ticks_per_column = std::max(1, ticks_per_column);
    w.columns_per_beat = std::max(1, song::TICKS_PER_BEAT / w.ticks_per_column);
    w.width = std::min(w.unit * w.columns_per_beat, WINDOW_MAX_COLUMNS);
    const std::int32_t b = std::max<std::int32_t>(cursor_beat, 0);
    w.first = w.unit * (b / w.unit);
    // Labels stand at least 6 columns apart: 2 columns per beat give a label every 3 beats.
    w.label_every = 1;
    while (w.label_every * w.columns_per_beat < 6) ++w.label_every;
    return w;
}

}  // namespace seq::ui
