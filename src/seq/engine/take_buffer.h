#pragma once
// Take: the cells a recording pass receives, in a buffer lent from the top of
// the BlockPool.
//
// The take has the layout of a track's cell list (START, BEAT_MARKs, events,
// END once closed), but its beats are song beats: a count-down records from
// below beat 0, so marker numbers are read as signed 16-bit. Markers are only
// written when a cell needs them ("marker fill"); the first one the take can
// hold is the beat before the pass's first beat.
//
// Room. `capacity` bounds every cell the take will ever hold, its END_MARK and
// the note-offs that closing adds for keys still held: each note-on of a key
// not yet held reserves one cell for its note-off, which the key's real
// note-off then uses. So a take that fills up can always be closed whole, and
// no note of it is left without its end.
//
// Threads: the timer thread writes cells (write, fill_markers) while a pass
// runs; the foreground attaches the buffer before the pass, may change the
// capacity and the base beat while nothing is written (drop-in), reads the
// counters at any time, and closes and merges after the task has stopped.

#include <atomic>
#include <cstdint>

#include "seq/song/note_set.h"
#include "seq/song/cell.h"
#include "seq/song/pool.h"

namespace seq::engine {

// Cells of a recording buffer kept below its blocks x 128.
inline constexpr int TAKE_RESERVE = 20;

class Take {
public:
    // --- foreground, no pass writing -------------------------------------
    // The buffer of `blocks` blocks at `cells` holds the take from now on;
    // its START_MARK is written (count 1). A capacity above the buffer's
    // blocks x 128 is lowered to it.
    void attach(song::EventCell* cells, int blocks, int capacity);
    // No buffer: nothing can be recorded.
    void detach();
    // Starts the take again: only the START_MARK, nothing held, not full; the
    // first marker it may write is base_beat - 1. Also the engine's, at its
    // first tick (before anything is written).
    void restart(std::int32_t base_beat);
    void set_capacity(int capacity);

    // --- timer thread (while a pass runs) --------------------------------
    // One cell at (beat, tick), after the markers up to its beat. A stamp
    // earlier than the take's last cell is moved up to it, so the take stays
    // in time order; cells beyond beat 9999 are dropped (no track holds
    // them). False when it did not fit: the take is full from then on and
    // takes nothing more.
    bool write(std::int32_t beat, int tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // BEAT_MARKs numbered last + 1 .. beat, while they fit.
    void fill_markers(std::int32_t beat);

    // --- any thread ------------------------------------------------------
    bool attached() const { return cells_ != nullptr; }
    bool full() const { return full_.load(std::memory_order_acquire); }
    int count() const { return count_.load(std::memory_order_acquire); }
    int capacity() const { return capacity_.load(std::memory_order_acquire); }
    // Cells still free for recording.
    int room() const;

    // --- foreground, after the pass ---------------------------------------
    song::EventCell* cells() const { return cells_; }
    int blocks() const { return blocks_; }
    // The buffer moved and shrank (top_shrink); the cells came along.
    void relocate(song::EventCell* cells, int blocks) { cells_ = cells; blocks_ = blocks; }
    // The take's START_MARK: the first cell, until the merge rewrites the head.
    song::EventCell* begin() const { return cells_ + begin_; }
    void set_begin(int index) { begin_ = index; }
    // Cells used from the buffer's start, the END_MARK included (the merge cut it).
    void set_count(int cells) { count_.store(cells, std::memory_order_release); }

    // Trims the take at the stop position and closes it (see take_close.cpp);
    // returns its cell count.
    int close(std::int32_t stop_beat, int stop_tick);

private:
    // Cells the next write may still use besides the END_MARK and the
    // reserved note-offs.
    int free_cells() const;
    void put(const song::EventCell& c);

    song::EventCell* cells_ = nullptr;
    int blocks_ = 0;
    int begin_ = 0;  // index of the take's START_MARK

    std::atomic<int> capacity_{0};
    std::atomic<int> count_{0};
    std::atomic<std::int32_t> last_{0};  // number of the last marker written (or base - 2)
    std::atomic<bool> full_{false};
    std::atomic<int> reserved_{0};  // note-offs owed to held keys

    // Timer thread while writing; the foreground when closing.
    std::int32_t min_beat_ = 0;  // the first marker the take may hold
    int last_tick_ = 0;          // tick of the last event in the last marker's beat
    song::NoteSet held_;
};

// The note-on that sounds (a note-on with velocity 0 is a note-off).
inline bool sounds(const song::EventCell& c) { return c.is_note_on() && c.data2 != 0; }
inline bool ends_note(const song::EventCell& c) { return c.is_note_off() || (c.is_note_on() && c.data2 == 0); }

// A take marker's beat number, signed.
inline std::int32_t take_beat(const song::EventCell& marker) {
    return static_cast<std::int16_t>(marker.beat_number());
}

}  // namespace seq::engine
