#pragma once
// Sets and lists of notes by (channel, key), sized for every note a track
// can sound at once (16 channels x 128 keys), so collecting them never
// overflows and an edit never has to give up cutting or sealing notes.

#include <array>
#include <bitset>
#include <cstdint>

#include "seq/song/cell.h"

namespace seq::song {

inline constexpr int NOTE_SLOTS = 16 * 128;

inline constexpr int note_slot(std::uint8_t status, std::uint8_t key) {
    return ((status & 0x0F) << 7) | (key & 0x7F);
}
inline int note_slot(const EventCell& c) { return note_slot(c.status, c.data1); }

using NoteSet = std::bitset<NOTE_SLOTS>;

// Generated note cells, in the order they are written.
class NoteList {
public:
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const EventCell& operator[](int i) const { return cells_[i]; }
    const EventCell* begin() const { return cells_.data(); }
    const EventCell* end() const { return cells_.data() + count_; }
    void clear() { count_ = 0; }
    // One cell per (channel, key) at most, so this always fits.
    void push(const EventCell& c) { cells_[count_++] = c; }
    // Drops the cells of those (channel, key)s, keeping the order of the rest.
    void remove_keys(const NoteSet& keys) {
        int n = 0;
        for (int i = 0; i < count_; ++i)
            if (!keys.test(note_slot(cells_[i]))) cells_[n++] = cells_[i];
        count_ = n;
    }
    // The (channel, key) of every cell.
    NoteSet keys() const {
        NoteSet s;
        for (int i = 0; i < count_; ++i) s.set(note_slot(cells_[i]));
        return s;
    }

private:
    std::array<EventCell, NOTE_SLOTS> cells_{};
    int count_ = 0;
};

// A created note-on carries a real velocity: 0 would read as a note-off to
// every other MIDI program.
inline std::uint8_t note_on_velocity(int v) { return static_cast<std::uint8_t>(v < 1 ? 1 : v > 127 ? 127 : v); }

}  // namespace seq::song
