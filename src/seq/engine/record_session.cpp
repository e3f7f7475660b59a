// Recorder: a pass's take from the first tick to the merge.
#include "seq/engine/record_session.h"

#include <algorithm>
#include <array>

#include "seq/song/note_set.h"

namespace seq::engine {

using song::EventCell;

void Recorder::prepare_pass(song::PoolBuffer buffer, int capacity, int slot, std::int32_t record_start,
                            std::int32_t record_end, bool recording) {
    records_.store(false, std::memory_order_release);
    closed_ = false;
    if (buffer.address && buffer.count > 0)
        take_.attach(buffer.address, buffer.count, capacity);
    else
        take_.detach();
    slot_.store(slot, std::memory_order_relaxed);
    entry_.store(entry_of(slot), std::memory_order_relaxed);
    start_.store(record_start, std::memory_order_relaxed);
    end_.store(record_end, std::memory_order_relaxed);
    records_.store(recording && take_.attached(), std::memory_order_release);
}

int Recorder::entry_of(int slot) const {
    if (!song::is_track_slot(slot)) return -1;
    const int i = song_.slots[static_cast<std::size_t>(slot)].play_index;
    return i < song_.playlist.count ? i : -1;
}

RecordChoice Recorder::drop_in(int slot, std::int32_t beat, bool append) {
    const auto& st = song_.state;
    RecordChoice c;
    if (records()) {  // already recording: nothing changes under the engine
        c.mode = st.pass_mode.load(std::memory_order_relaxed);
        c.capacity = take_.capacity();
        return c;
    }
    if (!take_.attached() || !song::is_track_slot(slot)) {
        c.error = ERROR_NO_RECORDING;
        return c;
    }
    RecordAsk ask;
    ask.buffer_blocks = take_.blocks();
    ask.append = append;
    ask.punch_on = st.punch_on;
    ask.punch_out = st.punch_out;
    ask.beat = beat;
    ask.drop_in = true;
    c = check_recording(song_.slots[static_cast<std::size_t>(slot)], ask);
    if (!c.records()) return c;

    // Nothing is written while records_ is clear, so the take can be set up
    // again here. It starts at the drop-in beat: beats the pass played before
    // would only fill the buffer with empty markers.
    const std::int32_t start = std::max<std::int32_t>(beat, 0);
    take_.set_capacity(c.capacity);
    take_.restart(start);
    slot_.store(slot, std::memory_order_relaxed);
    entry_.store(entry_of(slot), std::memory_order_relaxed);
    start_.store(start, std::memory_order_relaxed);
    song_.state.pass_mode.store(c.mode, std::memory_order_relaxed);
    records_.store(true, std::memory_order_release);
    return c;
}

// --- timer thread ------------------------------------------------------------

void Recorder::pass_started(int first_beat) {
    take_.restart(first_beat);
    stamp_beat_ = first_beat;
    stamp_tick_ = 0;
}

void Recorder::record_input(int beat, int tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (recording()) take_.write(beat, tick, status, data1, data2);
}

void Recorder::record_injected(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (recording()) take_.write(stamp_beat_, stamp_tick_, status, data1, data2);
}

void Recorder::beat_reached(std::int32_t beat) {
    if (!records() || song_.state.pass_mode.load(std::memory_order_relaxed) != song::PASS_RECORD) return;
    const int e = entry_.load(std::memory_order_relaxed);
    if (e < 0) return;
    song::TrackHeader& entry = song_.playlist[e];
    if (beat == start_.load(std::memory_order_relaxed)) {
        entry.track_flags |= song::TF_MUTED;
        entry.silence_request = 1;
    } else if (beat == end_.load(std::memory_order_relaxed)) {
        entry.track_flags &= static_cast<std::uint8_t>(~song::TF_MUTED);
    }
}

// --- after the pass ------------------------------------------------------------

int Recorder::close_take(std::int32_t stop_beat, int stop_tick) {
    const bool recorded = records_.exchange(false, std::memory_order_acq_rel);
    if (!recorded || !take_.attached()) return 0;
    closed_ = true;
    return take_.close(stop_beat, stop_tick);
}

bool Recorder::begin_at(std::int32_t start) {
    EventCell* c = take_.cells();
    const int n = take_.count();
    int s = 1;
    while (s < n && !(c[s].is_beat_mark() && take_beat(c[s]) >= start) && !c[s].is_end_mark()) ++s;
    if (s >= n || !c[s].is_beat_mark() || take_beat(c[s]) != start) return false;

    // The notes held into the start beat begin again at its tick 0.
    std::array<int, song::NOTE_SLOTS> last_on{};
    for (int i = 1; i < s; ++i) {
        if (sounds(c[i]))
            last_on[static_cast<std::size_t>(song::note_slot(c[i]))] = i;
        else if (ends_note(c[i]))
            last_on[static_cast<std::size_t>(song::note_slot(c[i]))] = 0;
    }
    song::NoteList held;
    for (int i = 1; i < s; ++i)
        if (sounds(c[i]) && last_on[static_cast<std::size_t>(song::note_slot(c[i]))] == i)
            held.push(song::make_event(0, c[i].status, c[i].data1, c[i].data2));

    // They take the place of the cells before the start marker, which hold at
    // least the take's START_MARK, one earlier marker and each held note-on;
    // the last of them lands on the start marker's own cell.
    const int k = std::min(held.size(), s - 1);
    const int first = s - k - 1;
    c[first] = song::make_start_mark();
    c[first + 1] = song::make_beat_mark(start);
    for (int i = 0; i < k; ++i) c[first + 2 + i] = held[i];
    take_.set_begin(first);
    return true;
}

int Recorder::cut_at(std::int32_t end) {
    EventCell* c = take_.begin();
    int beats = 0;
    for (;; ++c) {
        if (c->is_end_mark()) break;
        if (c->is_beat_mark()) {
            if (take_beat(*c) >= end) {
                *c = song::make_end_mark();
                break;
            }
            ++beats;
        }
    }
    take_.set_count(static_cast<int>(c - take_.cells()) + 1);
    return beats;
}

std::optional<ClosedTake> Recorder::hand_over_take(int slot, std::int32_t start, std::int32_t end, bool appending) {
    // Only a closed take has its END_MARK, and it is merged once.
    if (!closed_ || !take_.attached() || !song::is_track_slot(slot)) return std::nullopt;
    closed_ = false;
    start = std::max<std::int32_t>(start, 0);
    if (end <= start || !begin_at(start)) return std::nullopt;
    const int beats = cut_at(end);

    // Only the blocks the take uses stay lent, so the track may grow into the rest.
    int blocks = take_.blocks();
    const int begin = static_cast<int>(take_.begin() - take_.cells());
    EventCell* moved = song_.pool.top_shrink(take_.cells(), take_.cells() + take_.count() - 1, blocks);
    take_.relocate(moved, blocks);
    take_.set_begin(begin);

    ClosedTake t;
    t.slot = slot;
    t.start = start;
    t.beats = beats;
    t.cells = take_.begin();
    t.appending = appending && song_.slots[static_cast<std::size_t>(slot)].holds_data();
    return t;
}

int Recorder::release() {
    records_.store(false, std::memory_order_release);
    closed_ = false;
    const int blocks = take_.attached() ? take_.blocks() : 0;
    take_.detach();
    return blocks;
}

}  // namespace seq::engine
