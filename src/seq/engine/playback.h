#pragma once
// Playback: the timer task of a play or record pass.
//
// Each step (one per tick) does, in this order: the MIDI input (thru and the
// take), the metronome's MIDI click, the foreground's requests, and then up to
// VISIT_BUDGET cell visits over the PlayList, sending every event whose time
// has come. Input that arrives meanwhile cuts the visits short and is taken
// first, a bounded number of times per tick, so a flood of input can neither
// starve the song nor stall the tick.
//
// An entry is due when
//     (entry beat - current beat) * 192 + cell tick + delay - current tick <= 0
// and is parked (the next entry becomes current) at a cell not yet due or at a
// beat marker more than PARK_AHEAD beats ahead of the position. Entries are
// visited round-robin, finished ones (play_index TRACK_FINISHED) skipped.
//
// During the pass the engine owns the PlayList entries: the foreground changes
// them only through requests (Realtime::update_entry).

#include <array>
#include <atomic>
#include <cstdint>

#include "seq/engine/live_input.h"
#include "seq/engine/note_state.h"
#include "seq/engine/output.h"
#include "seq/engine/requests.h"
#include "seq/engine/settings.h"
#include "seq/clock/clock_task.h"
#include "seq/song/song.h"

namespace seq::engine {

inline constexpr int VISIT_BUDGET = 10;   // cell visits per tick
inline constexpr int PARK_AHEAD = 4;      // beats an entry may read ahead
inline constexpr int INPUT_RELOOPS = 4;   // extra input rounds per tick under a flood
inline constexpr int INPUT_ROUND = 250;   // entries per input round: one ring's worth

class Playback final : public clock::TimerTask {
public:
    Playback(song::Song& song, LiveInput& live, Requests& requests, RealtimeSettings& settings,
             TrackNotes& notes, EngineOutput& out, EngineClock& clock, InputSource& input);

    // The recording issue plugs the take in here (null: the pass only plays).
    void set_recorder(TakeRecorder* recorder) { recorder_ = recorder; }

    // --- TimerTask ---
    void begin() override;  // foreground, at clock_play: nothing is sent
    void step() override;   // timer thread, once per tick
    // Input between ticks passes through at once; the take stamps it as it
    // arrived. The foreground's requests are served then too, so a command
    // never waits for the next tick (52 ms apart at tempo 6).
    void input_step() override {
        if (!started_.load(std::memory_order_relaxed)) return;
        take_input();
        serve_requests();
    }
    void end() override;    // timer thread, after the stop request

    // --- timer thread: the tick routine's metronome ---
    // 1 ordinary click, 2 first beat of a measure.
    void request_click(int kind) { click_.store(static_cast<std::uint8_t>(kind), std::memory_order_relaxed); }

    // Releases the notes and pedals a track left sounding (timer thread, or the
    // foreground while no task runs).
    void silence_track(int slot);

    // --- observers (any thread) ---
    int active_count() const { return active_.load(std::memory_order_acquire); }
    std::uint32_t pass_start_time() const { return start_time_.load(std::memory_order_acquire); }
    bool started() const { return started_.load(std::memory_order_acquire); }

private:
    void set_up(song::SongPosition now);
    void take_input();
    void send_click();
    void serve_requests();
    void apply_entry_update(const EntryUpdate& u);
    void visit_tracks(song::SongPosition now);
    // One visit of the current entry; false when the track loop is over for good.
    bool visit(song::SongPosition now);
    void next_entry();
    void send_event(const song::EventCell& cell, const song::TrackHeader& entry, int slot);
    void send(bool fm, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
    void deliver(std::uint8_t flags, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
    int entry_of_slot(int slot) const;

    song::Song& song_;
    LiveInput& live_;
    Requests& requests_;
    RealtimeSettings& settings_;
    TrackNotes& notes_;
    EngineOutput& out_;
    EngineClock& clock_;
    InputSource& input_;
    TakeRecorder* recorder_ = nullptr;

    // Timer thread state.
    int current_ = 0;                                   // current entry
    std::array<std::int32_t, song::TRACK_COUNT + 1> beat_{};  // wide beat counters
    std::atomic<std::uint8_t> click_{0};
    std::atomic<int> active_{0};
    std::atomic<bool> started_{false};
    std::atomic<std::uint32_t> start_time_{0};
};

// Delivers one foreground message by its POST_* flags (the tasks and the
// direct path share it).
void deliver_message(EngineOutput& out, std::uint8_t flags, std::uint8_t status, std::uint8_t d1,
                     std::uint8_t d2);

// The requests both tasks serve (timer thread); each is true when it served
// one and lowers the request's flag last, after all it did.
// The posted message is delivered, and one posted with POST_RECORD is also
// recorded while `recorder` records (the idle task has none).
bool serve_posted_message(Requests& requests, EngineOutput& out, LiveInput& live, TakeRecorder* recorder);
// A thru release request, handed to LiveInput::release_thru.
bool serve_thru_release(Requests& requests, LiveInput& live);

}  // namespace seq::engine
