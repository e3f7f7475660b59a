#pragma once
// Finding single notes and events of a track, as the Note and Event views
// point at them: by their position, key and kind. Only reads the cells.

#include <cstdint>

#include "seq/song/song.h"

namespace seq::edit {

// A note of a track found by its note-on: cell indexes in the track's list
// (valid until the track is edited) and positions.
struct FoundNote {
    int on = -1;   // index of the note-on, -1: none
    int off = -1;  // index of the note-off, -1: the note has none
    std::int32_t beat = 0, off_beat = 0;
    int tick = 0, off_tick = 0;
    int key = 0, channel = 0;  // channel 0..15
    int velocity = 0, release = 0;
    bool found() const { return on >= 0; }
    bool has_off() const { return off >= 0; }
    std::int32_t start() const { return song::absolute_ticks(beat, tick); }
    std::int32_t end() const { return song::absolute_ticks(off_beat, off_tick); }
    // Ticks from the note-on to the note-off, plus one.
    std::int32_t length() const { return end() - start() + 1; }
    bool same_as(const FoundNote& o) const {
        return on >= 0 && o.on >= 0 && beat == o.beat && tick == o.tick && key == o.key && channel == o.channel;
    }
};

// The note whose note-on is at cell `index` of the track (none when that
// cell is no note-on), with its note-off.
FoundNote note_at(const song::Song& song, int track, int index);

// The first note-on of `key` in beat `beat` with a tick in tick_from..tick_to
// (inclusive).
FoundNote find_note(const song::Song& song, int track, std::int32_t beat, int tick_from, int tick_to, int key);

// True when cell `index` of the track is an event of event number `kind`
// (0..127 a controller of that number, 128..131 the other kinds).
bool is_event_of(const song::EventCell& c, int kind);

// Index of the first event of `kind` in beat `beat` with a tick in
// tick_from..tick_to, or -1.
int find_event(const song::Song& song, int track, std::int32_t beat, int tick_from, int tick_to, int kind);

// Absolute position (beat * 192 + tick) of cell `index` of a track.
std::int32_t position_of(const song::Song& song, int track, int index);

}  // namespace seq::edit
