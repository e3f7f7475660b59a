#pragma once
// Recorder: the recording side of a pass — the take, the record window and
// the record track's PlayList entry — and the engine's TakeRecorder over it.
//
// A pass uses it in this order (foreground unless said otherwise):
//
//   prepare_pass   the buffer lent from the pool top, the capacity, the record
//                  track, the window and whether the pass records from its start
//   clock_play     the engine calls pass_started (timer thread) and from then
//                  records what arrives while `records()` and the take has room
//   drop_in        Ctrl+R during a play pass: the checks for the current track,
//                  then recording from the current beat
//   clock_idle
//   close_take     trim at the stop and close the held notes
//   hand_over_take if the take was kept: the take cut to the window, for the
//                  frame to merge into the track through the editor
//   release        the buffer's blocks, for top_give
//
// While a recording pass overwrites, the record track's own cells fall silent
// inside the window: reaching the record start beat mutes its PlayList entry
// and asks the engine to silence it, reaching the record end beat unmutes it
// (beat_reached, called by the tick routine on the timer thread).
//
// Injected messages (foreground posts with POST_RECORD, tempo changes) are
// recorded at the stamp that play_tick keeps: the position of the tick that
// the engine is serving.

#include <atomic>
#include <cstdint>
#include <optional>

#include "seq/engine/output.h"
#include "seq/engine/record_checks.h"
#include "seq/engine/take_buffer.h"
#include "seq/song/song.h"

namespace seq::engine {

// A closed take made ready for its track: a START_MARK-first list whose
// `beats` beats begin at the record start beat.
struct ClosedTake {
    int slot = 0;
    std::int32_t start = 0;
    int beats = 0;
    const song::EventCell* cells = nullptr;
    bool appending = false;  // mixed into the track rather than overwriting it
};

class Recorder final : public TakeRecorder {
public:
    explicit Recorder(song::Song& song) : song_(song) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // --- before clock_play ------------------------------------------------
    // buffer.count 0: the pass has no buffer and cannot record or drop in.
    // The record track's PlayList entry is looked up here, so call it after
    // the PlayList has been built.
    void prepare_pass(song::PoolBuffer buffer, int capacity, int slot, std::int32_t record_start,
                      std::int32_t record_end, bool recording);

    // --- during the pass --------------------------------------------------
    // Ctrl+R in a play pass at `beat`, into `slot` (the current track): the
    // recording checks for that track and its capacity; when they pass, the
    // take starts again at the beat, the window becomes beat .. 9999 (or the
    // punch-out beat), pass_mode becomes the choice's and recording begins.
    // The caller shows choice.error when it is not 0. While the pass records
    // already, nothing changes.
    RecordChoice drop_in(int slot, std::int32_t beat, bool append);

    bool has_buffer() const { return take_.attached(); }
    bool records() const { return records_.load(std::memory_order_acquire); }
    bool full() const { return take_.full(); }
    int take_cells() const { return take_.count(); }
    int room() const { return take_.room(); }
    int capacity() const { return take_.capacity(); }
    int record_slot() const { return slot_.load(std::memory_order_acquire); }
    std::int32_t record_start() const { return start_.load(std::memory_order_acquire); }
    std::int32_t record_end() const { return end_.load(std::memory_order_acquire); }
    // The record track's PlayList entry, -1 when the track is not playing.
    int record_entry() const { return entry_.load(std::memory_order_acquire); }

    // --- after clock_idle -------------------------------------------------
    // Trims and closes the take (its cell count). Nothing recorded: 0.
    int close_take(std::int32_t stop_beat, int stop_tick);
    // The kept take for the track's beats start .. end - 1: the notes held
    // into the start restarted there, the take cut at the end and shrunk to
    // its blocks (so the track may grow into the rest of the buffer). The
    // caller merges it (seq/edit's merge_take). Nothing when no closed take
    // covers the window; a take is handed over once.
    std::optional<ClosedTake> hand_over_take(int slot, std::int32_t start, std::int32_t end, bool appending);
    // The pass is over: the blocks still lent (the merge may have shrunk the
    // buffer), for top_give. Recording stops.
    int release();

    Take& take() { return take_; }

    // --- timer thread: the tick routine's hooks ---------------------------
    void beat_reached(std::int32_t beat);
    void play_tick(std::int32_t beat, int tick) {
        stamp_beat_ = beat;
        stamp_tick_ = tick;
    }

    // --- TakeRecorder (timer thread) --------------------------------------
    void pass_started(int first_beat) override;
    bool recording() const override { return records() && !take_.full(); }
    void record_input(int beat, int tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void record_injected(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;

private:
    int entry_of(int slot) const;
    // Rewrites the head of the closed take so it starts with the record start
    // beat; false when the take holds no such beat.
    bool begin_at(std::int32_t start);
    // Makes the marker of `end` the END_MARK; returns the take's beats.
    int cut_at(std::int32_t end);

    song::Song& song_;
    Take take_;
    std::atomic<bool> records_{false};
    std::atomic<int> slot_{-1};
    std::atomic<int> entry_{-1};
    std::atomic<std::int32_t> start_{0};
    std::atomic<std::int32_t> end_{9999};

    bool closed_ = false;  // foreground: close_take has run, hand_over_take has not

    // Timer thread.
    std::int32_t stamp_beat_ = 0;
    int stamp_tick_ = 0;
};

}  // namespace seq::engine
