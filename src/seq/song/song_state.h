// SongState: the song-wide values, one instance inside Song.
//
// Threads: the transport position is written by the timer thread only and
// read by the MIDI input thread and the foreground; it is one atomic word so
// a (beat, tick) stamp is never torn. `pass_mode` and `current_tempo` are
// atomics as well because the engine reads them on every tick. Everything
// else belongs to the foreground.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "seq/song/cell.h"

namespace seq::song {

// pass_mode values
inline constexpr int PASS_IDLE = 0;
inline constexpr int PASS_PLAY = 1;
inline constexpr int PASS_RECORD = 2;         // record overwriting
inline constexpr int PASS_RECORD_APPEND = 3;  // record appending

// save_format values (also the type of the file last loaded)
inline constexpr std::uint8_t SAVE_NATIVE = 0;
inline constexpr std::uint8_t SAVE_SMF0 = 1;
inline constexpr std::uint8_t SAVE_SMF1 = 2;

inline constexpr const char* DEFAULT_FILE_NAME = "NONAME.KOL";
inline constexpr int DEFAULT_TEMPO = 120;

// A song position. The beat may be negative during count-downs; it is kept
// in 32 bits so an endless loop never wraps it.
struct SongPosition {
    std::int32_t beat = 0;
    int tick = 0;  // 0..191
    std::int64_t absolute() const { return std::int64_t(beat) * TICKS_PER_BEAT + tick; }
    friend bool operator==(const SongPosition&, const SongPosition&) = default;
};

// The transport position as one atomic word: beat in bits 8..39 (signed),
// tick in the low byte.
class TransportPosition {
public:
    SongPosition load() const {
        std::int64_t w = word_.load(std::memory_order_acquire);
        return SongPosition{static_cast<std::int32_t>(w >> 8), static_cast<int>(w & 0xFF)};
    }
    void store(std::int32_t beat, int tick) {
        word_.store((std::int64_t(beat) * 256) | (tick & 0xFF), std::memory_order_release);
    }
    void store(SongPosition p) { store(p.beat, p.tick); }

private:
    std::atomic<std::int64_t> word_{0};
};

// Jokers: at most 26 beat numbers in ascending order; letter A..Z = index.
class Jokers {
public:
    static constexpr int MAX = 26;
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == MAX; }
    std::int16_t operator[](int i) const { return beats_[i]; }
    // Index of beat, or -1.
    int find(int beat) const;
    // Inserts in order, after any equal beat; false when full or out of 0..9999.
    bool add(int beat);
    // Removes the joker at index i (false if out of range).
    bool remove_at(int i);
    void clear() { count_ = 0; }
    const std::int16_t* begin() const { return beats_.data(); }
    const std::int16_t* end() const { return beats_.data() + count_; }

private:
    std::array<std::int16_t, MAX> beats_{};
    int count_ = 0;
};

// The block selection: beats begin..end-1 of block_track (ticks set by the
// Note and Event views). Cleared = begin -100, end -200.
struct BlockSelection {
    static constexpr std::int16_t CLEARED_BEGIN = -100;
    static constexpr std::int16_t CLEARED_END = -200;
    std::uint8_t block_track = 0;
    std::int16_t begin_beat = CLEARED_BEGIN;
    std::uint8_t begin_tick = 0;
    std::int16_t end_beat = CLEARED_END;
    std::uint8_t end_tick = 0;
    void clear() { begin_beat = CLEARED_BEGIN; begin_tick = 0; end_beat = CLEARED_END; end_tick = 0; }
};

struct SongState {
    std::string file_name = DEFAULT_FILE_NAME;  // full path as given; never cut
    std::uint8_t save_format = SAVE_NATIVE;

    std::atomic<int> current_tempo{DEFAULT_TEMPO};  // 6..239
    int initial_tempo = DEFAULT_TEMPO;              // starts at the ConfigBlock's TEMPO
    int beats_per_measure = 4;                      // the n of n/4
    int unzoom = 4;                                 // beats per display unit

    Jokers jokers;

    int punch_in = 0;
    int punch_out = 0;
    bool punch_on = false;

    TransportPosition position;
    int current_track = 0;  // slot 0..39

    std::int32_t song_length = 0;  // beats; see Song::song_length
    std::atomic<int> pass_mode{PASS_IDLE};

    BlockSelection selection;

    SongPosition transport() const { return position.load(); }
    void set_transport(std::int32_t beat, int tick) { position.store(beat, tick); }
};

}  // namespace seq::song
