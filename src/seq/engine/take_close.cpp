// Closing a take when the pass has stopped: markers up to the stop, the cells
// at or after the stop position dropped, a note-off at the stop for every key
// still held, the END_MARK.
#include <algorithm>
#include <array>

#include "seq/engine/take_buffer.h"

namespace seq::engine {

using song::EventCell;

namespace {

// Index just after the last cell recorded before (stop_beat, stop_tick), and
// whether the cut lies in the stop beat itself.
struct Cut {
    int at = 1;
    bool in_stop_beat = false;
};

Cut find_cut(const EventCell* cells, int count, std::int32_t stop_beat, int stop_tick) {
    int m = count - 1;
    while (m > 0 && !(cells[m].is_beat_mark() && take_beat(cells[m]) <= stop_beat)) --m;
    if (m == 0) return {1, false};  // the pass stopped before anything was recorded
    if (take_beat(cells[m]) < stop_beat) {
        // The take filled up before the stop beat: what it holds all came
        // before the stop, so nothing of its last beat is dropped.
        return {count, false};
    }
    int at = m + 1;
    while (at < count && cells[at].is_event() && cells[at].tick < stop_tick) ++at;
    return {at, true};
}

}  // namespace

int Take::close(std::int32_t stop_beat, int stop_tick) {
    if (!cells_) return 0;
    stop_beat = std::min<std::int32_t>(stop_beat, song::LAST_BEAT);
    stop_tick = std::clamp(stop_tick, 0, song::LAST_TICK);

    // 1. The markers up to the stop beat, as far as they fit.
    fill_markers(stop_beat);
    const int count = this->count();

    // 2. Everything from the stop position on is dropped.
    const Cut cut = find_cut(cells_, count, stop_beat, stop_tick);
    const int off_tick = cut.in_stop_beat ? stop_tick : song::LAST_TICK;

    // 3. The keys held at the cut, with the release velocity of their note-off
    //    among the dropped cells if one is there, else their note-on's.
    std::array<int, song::NOTE_SLOTS> last_on{};  // index of the sounding note-on, 0 none
    for (int i = 1; i < cut.at; ++i) {
        const EventCell& c = cells_[i];
        if (sounds(c))
            last_on[static_cast<std::size_t>(song::note_slot(c))] = i;
        else if (ends_note(c))
            last_on[static_cast<std::size_t>(song::note_slot(c))] = 0;
    }
    std::array<int, song::NOTE_SLOTS> release{};
    release.fill(-1);
    for (int i = cut.at; i < count; ++i) {
        const EventCell& c = cells_[i];
        if (!ends_note(c)) continue;
        int& r = release[static_cast<std::size_t>(song::note_slot(c))];
        if (r < 0) r = c.is_note_off() ? c.data2 : 0;
    }
    song::NoteList offs;
    for (int i = 1; i < cut.at; ++i) {
        const EventCell& c = cells_[i];
        const auto slot = static_cast<std::size_t>(song::note_slot(c));
        if (!sounds(c) || last_on[slot] != i) continue;
        const int velocity = release[slot] >= 0 ? release[slot] : c.data2;
        offs.push(song::make_event(off_tick, song::NOTE_OFF | c.channel(), c.data1, velocity));
    }

    // 4. The note-offs as far as the capacity allows (the reservation made
    //    while recording guarantees them all), then the END_MARK.
    int n = cut.at;
    const int limit = capacity() - 1;
    for (const EventCell& off : offs) {
        if (n >= limit) break;
        cells_[n++] = off;
    }
    cells_[n++] = song::make_end_mark();
    count_.store(n, std::memory_order_release);
    reserved_.store(0, std::memory_order_relaxed);
    held_.reset();
    return n;
}

}  // namespace seq::engine
