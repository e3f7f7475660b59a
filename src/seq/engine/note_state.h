#pragma once
// Which keys the engine and the thru left sounding, so they can be released.
//
// A key remembers the key transposition in force when it was switched on, so
// its note-off reaches the same transposed key even when the transposition
// changes while it sounds; the channel mask says on which channels it sounds.
// MIDI tracks only: the FM driver keeps its own voices.

#include <array>
#include <cstdint>

#include "seq/engine/pipeline.h"

namespace seq::engine {

struct KeyState {
    bool sounding = false;
    std::int8_t captured = 0;      // key transposition at note-on
    std::uint16_t channels = 0;    // bit c: sounds on channel c
};

// Note-on: the transposed key, remembering the transposition and the channel.
inline int key_on(KeyState& k, int key, int transpose, int channel) {
    if (!k.sounding) k.captured = static_cast<std::int8_t>(transpose);
    k.sounding = true;
    k.channels = static_cast<std::uint16_t>(k.channels | (1u << channel));
    return clamp7(key + k.captured);
}

// Note-off: the key its note-on reached; the current transposition is kept for
// the key's next note-on.
inline int key_off(KeyState& k, int key, int transpose, int channel) {
    k.channels = static_cast<std::uint16_t>(k.channels & ~(1u << channel));
    int out = clamp7(key + k.captured);
    k.sounding = false;
    k.captured = static_cast<std::int8_t>(transpose);
    return out;
}

// The transposed key a note-on would reach, without changing the state.
inline int key_on_preview(const KeyState& k, int key, int transpose) {
    return clamp7(key + (k.sounding ? k.captured : transpose));
}

// Keys and pedals of one source: a track during playback, or the live input.
struct NoteTable {
    std::array<KeyState, MIDI_KEYS> keys{};
    std::array<std::uint8_t, MIDI_CHANNELS> pedal{};  // last sustain value sent, 0 = up

    void clear() { *this = NoteTable{}; }
};

// The engine's tables: one per track slot.
struct TrackNotes {
    std::array<NoteTable, TRACK_SLOTS> slots{};
    void clear() {
        for (auto& t : slots) t.clear();
    }
};

}  // namespace seq::engine
