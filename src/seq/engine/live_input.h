#pragma once
// LiveInput: what the musician plays, from the input ring to the instrument.
//
// Bytes are parsed with running status into channel messages; each message is
// echoed to the record track's instrument (the current track outside a
// recording pass) with its channel and transpositions, and handed to whoever
// wants it: the take of a recording pass, the played-notes ring of step entry,
// the learn latches of the track settings. Sysex bytes can be captured for the
// librarian. The parser and the thru tables belong to the running task (timer
// thread); everything the foreground reads or sets is atomic.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "seq/engine/note_state.h"
#include "seq/engine/output.h"
#include "seq/engine/settings.h"

namespace seq::engine {

// The track that receives live input: its slot, port, flags and transpositions.
struct RecordTrack {
    std::int8_t slot = -1;
    std::uint8_t port = 0;           // 0 MIDI, 1 FM
    std::uint8_t track_flags = 0x80;  // bit 7 clear: channel fixed to bits 0-3
    std::int8_t velocity_transpose = 0;
    std::int8_t key_transpose = 0;

    bool fixed() const { return !(track_flags & 0x80); }
    int channel() const { return track_flags & 0x0F; }
    bool fm() const { return port == 1; }
};

// One complete message as received (note-on with velocity 0 already a note-off).
struct LiveMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0xFF;  // 0xFF: one data byte
    std::int32_t beat = 0;
    std::int32_t tick = 0;
};

// Step-entry memory: the notes played, for the Note view. One writer (task),
// one reader (foreground); a full ring drops the newest note.
class PlayedNotes {
public:
    static constexpr int SIZE = 100;
    struct Note { std::uint8_t key; std::uint8_t velocity; };

    bool push(Note n);  // timer thread
    bool pop(Note& n);  // foreground
    void drain();       // foreground: forget unread notes

private:
    std::array<Note, SIZE> ring_{};
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
};

// Sysex capture for the librarian's receiver. The foreground arms it with a
// destination and a limit (through the task, see Realtime), then polls.
struct SysexCapture {
    enum State : std::uint8_t { off = 0, inside = 1, ended = 2 };
    std::atomic<std::uint8_t> state{off};
    std::atomic<std::uint8_t*> destination{nullptr};
    std::atomic<std::size_t> limit{0};
    std::atomic<std::size_t> count{0};
    std::atomic<std::uint32_t> messages{0};  // complete messages captured (0xF7 seen)
};

class LiveInput {
public:
    LiveInput(EngineOutput& out, const RealtimeSettings& settings) : out_(out), settings_(settings) {}

    // --- foreground ------------------------------------------------------
    // The record track; the task sees it at its next byte (one atomic word).
    void set_record_track(const RecordTrack& track);
    RecordTrack record_track() const;

    bool zap_raised() const { return zap_.load(std::memory_order_acquire); }
    void lower_zap() { zap_.store(false, std::memory_order_release); }
    // START, CONTINUE or STOP last received (0 none); the foreground may reset it.
    std::uint8_t sync_byte() const { return sync_.load(std::memory_order_acquire); }
    void clear_sync_byte() { sync_.store(0, std::memory_order_release); }
    // The MIDI-activity flag: raised by the tasks, taken (cleared) by the display.
    bool take_activity() { return activity_.exchange(false, std::memory_order_acq_rel); }
    void note_activity() { activity_.store(true, std::memory_order_relaxed); }
    // Learn latches (0xFF none); take_* reads and clears.
    std::uint8_t take_program_latch() { return program_latch_.exchange(0xFF); }
    std::uint8_t take_volume_latch() { return volume_latch_.exchange(0xFF); }
    std::uint8_t take_balance_latch() { return balance_latch_.exchange(0xFF); }

    PlayedNotes& played_notes() { return played_; }
    SysexCapture& capture() { return capture_; }

    // --- timer thread (the running task) ---------------------------------
    // Forgets a half-received message (a pass starts).
    void reset_parser() { running_ = 0; count_ = 0; }

    // What one input byte cost: nothing, an echoed message, a captured sysex byte.
    enum class Cost { none, message, sysex_byte };

    // The engine's input step: thru and the take (recorder may be null).
    Cost take_in_pass(const InputEntry& e, TakeRecorder* recorder);
    // The idle task's input step: thru, played notes, learn latches, capture.
    Cost take_idle(const InputEntry& e);

    // Releases what live input left sounding on a track (port, fixed channel or
    // -1) and clears the thru tables.
    void release_thru(int port, int channel);

private:
    // Parses one byte; true with msg set when a channel message completed.
    bool parse(const InputEntry& e, LiveMessage& msg);
    // Echo of a complete message; true if it went out.
    bool echo(const LiveMessage& msg, const RecordTrack& t);

    EngineOutput& out_;
    const RealtimeSettings& settings_;

    std::atomic<std::uint64_t> record_track_{0};  // RecordTrack packed, see live_input.cpp

    // Parser (timer thread).
    std::uint8_t running_ = 0;
    int count_ = 0;
    std::uint8_t first_ = 0;

    NoteTable thru_{};  // timer thread

    std::atomic<bool> zap_{false};
    std::atomic<std::uint8_t> sync_{0};
    std::atomic<bool> activity_{false};
    std::atomic<std::uint8_t> program_latch_{0xFF};
    std::atomic<std::uint8_t> volume_latch_{0xFF};
    std::atomic<std::uint8_t> balance_latch_{0xFF};
    PlayedNotes played_;
    SysexCapture capture_;
};

}  // namespace seq::engine
