// Take: attaching the buffer and writing cells as they arrive.
#include "seq/engine/take_buffer.h"

#include <algorithm>

namespace seq::engine {

using song::EventCell;

void Take::attach(EventCell* cells, int blocks, int capacity) {
    cells_ = cells;
    blocks_ = cells ? blocks : 0;
    begin_ = 0;
    // Needs blocks_ already set, because the capacity is clamped against it.
    set_capacity(capacity);
    restart(0);
}

void Take::detach() {
    cells_ = nullptr;
    blocks_ = 0;
    begin_ = 0;
    capacity_.store(0, std::memory_order_release);
    count_.store(0, std::memory_order_release);
    // An absent buffer counts as full, so recording() turns false without a separate test.
    full_.store(true, std::memory_order_release);
}

void Take::set_capacity(int capacity) {
    const int physical = blocks_ * song::BLOCK_CELLS;
    capacity_.store(std::clamp(capacity, 0, physical), std::memory_order_release);
}

void Take::restart(std::int32_t base_beat) {
    if (!cells_) return;
    begin_ = 0;
    cells_[0] = song::make_start_mark();
    count_.store(1, std::memory_order_relaxed);
    reserved_.store(0, std::memory_order_relaxed);
    held_.reset();
    min_beat_ = base_beat - 1;
    last_tick_ = 0;
    // Two below the base, so filling from last_ + 1 begins at min_beat_: base 0 gives last_ -2 and
    // a first marker of -1.
    last_.store(base_beat - 2, std::memory_order_relaxed);
    full_.store(false, std::memory_order_release);
}

int Take::free_cells() const {
    // One cell stays for the END_MARK.
    return capacity() - count() - reserved_.load(std::memory_order_relaxed) - 1;
}

int Take::room() const { return cells_ ? std::max(0, free_cells()) : 0; }

void Take::put(const EventCell& c) {
    const int n = count_.load(std::memory_order_relaxed);
    cells_[n] = c;
    // The count is released after the cell is stored, so a thread that acquires the count finds
    // the cell complete.
    count_.store(n + 1, std::memory_order_release);
}

void Take::fill_markers(std::int32_t beat) {
    if (!cells_) return;
    beat = std::min<std::int32_t>(beat, song::LAST_BEAT);
    for (std::int32_t b = last_.load(std::memory_order_relaxed) + 1; b <= beat && free_cells() > 0; ++b) {
        put(song::make_beat_mark(b));
        last_.store(b, std::memory_order_release);
        last_tick_ = 0;
    }
}

bool Take::write(std::int32_t beat, int tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (!cells_ || full()) return false;
    if (beat >= song::MAX_BEATS) return true;
    tick = std::clamp(tick, 0, song::LAST_TICK);
    // A stamp from before the take's last cell (bytes stamped before the pass
    // began) joins the take where it stands, keeping the beat in tick order.
    const std::int32_t last = last_.load(std::memory_order_relaxed);
    if (beat < min_beat_) {
        beat = min_beat_;
        tick = 0;
    }
    if (beat < last) {
        beat = last;
        tick = last_tick_;
    } else if (beat == last && tick < last_tick_) {
        tick = last_tick_;
    }

    const EventCell cell = song::make_event(tick, status, data1, data2);
    const int slot = song::note_slot(cell);
    int reserve = 0;  // change of the note-offs owed
    if (sounds(cell) && !held_.test(slot))
        reserve = 1;
    else if (ends_note(cell) && held_.test(slot))
        reserve = -1;
    const int markers = beat > last ? beat - last : 0;
    // A note-off of a held key uses the cell reserved for it.
    const int needed = markers + 1 + reserve;
    if (needed > free_cells()) {
        full_.store(true, std::memory_order_release);
        return false;
    }
    fill_markers(beat);
    put(cell);
    last_tick_ = tick;
    if (reserve > 0) held_.set(slot);
    if (reserve < 0) held_.reset(slot);
    reserved_.fetch_add(reserve, std::memory_order_relaxed);
    return true;
}

}  // namespace seq::engine
