#pragma once
// The real-time engine: how a MIDI byte and a song cell reach an instrument.
//
//   input ring ──► LiveInput ──► thru (record track's channel, transpositions)
//   (MidiPort,      │  parser    │             ──► EngineOutput: MIDI port / FM driver
//    reader thread) │            └► TakeRecorder (recording pass only)
//                   └► played-notes ring, learn latches, sysex capture (idle task)
//
//   foreground ──► Requests (one message, tempo, silence, entry updates, FM ops)
//                              ──► timer thread ──► EngineOutput
//
//   PlayList ──► Playback (due test, delay, filters, mute, channel, transpositions)
//                              ──► EngineOutput
//
// Who owns what:
//  - The timer thread runs exactly one task at a time: Playback during a pass,
//    IdleTask otherwise. The task owns the note tables (TrackNotes), the thru
//    tables (ThruNotes), the input parser, the PlayList entries while a pass runs,
//    and every call into EngineOutput.
//  - The foreground (command and display contexts) owns the song, the slots and
//    the settings. It never calls EngineOutput itself while a task runs: it posts
//    a request (Requests) and waits for the task to take it; with no task running
//    the request is carried out at once on the caller's thread.
//  - Values both sides see (settings, latches, rings, flags) are atomics with one
//    writer each.
//
// Time: the song position is (beat, tick), 192 ticks per beat, the beat signed
// (count-downs run below 0) and kept 32 bits wide so an endless loop never wraps.
// One task step runs per clock tick; durations the foreground waits are in
// units of 10 us of the elapsed counter.
//
// The tick path allocates nothing, takes no lock the foreground holds and does
// no I/O but the device writes behind EngineOutput.

#include <cstdint>

namespace seq::engine {

inline constexpr int TRACK_SLOTS = 40;    // slots 0..39 are tracks
inline constexpr int MIDI_CHANNELS = 16;
inline constexpr int MIDI_KEYS = 128;

// Status and controller numbers the engine itself sends.
inline constexpr std::uint8_t MIDI_START = 0xFA;
inline constexpr std::uint8_t MIDI_CONTINUE = 0xFB;
inline constexpr std::uint8_t MIDI_STOP = 0xFC;
inline constexpr std::uint8_t MIDI_CLOCK = 0xF8;
inline constexpr std::uint8_t SYSEX_BEGIN = 0xF0;
inline constexpr std::uint8_t SYSEX_END = 0xF7;
inline constexpr std::uint8_t CC_BANK = 0;
inline constexpr std::uint8_t CC_MODULATION = 1;
inline constexpr std::uint8_t CC_VOLUME = 7;
inline constexpr std::uint8_t CC_BALANCE = 10;
inline constexpr std::uint8_t CC_BANK_LSB = 32;
inline constexpr std::uint8_t CC_SUSTAIN = 64;
inline constexpr std::uint8_t CC_LOCAL = 122;
inline constexpr std::uint8_t CC_ALL_NOTES_OFF = 123;

// The velocity of every note-off the engine makes up when it silences a track.
inline constexpr std::uint8_t SILENCE_VELOCITY = 100;

// The FM channel that plays the rhythm section (nibble 9 = channel 10).
inline constexpr int RHYTHM_CHANNEL = 9;

inline constexpr int clamp7(int x) { return x < 0 ? 0 : x > 127 ? 127 : x; }
inline constexpr int clamp1(int x) { return x < 1 ? 1 : x > 127 ? 127 : x; }

// Data bytes a channel status carries: 2, or 1 for program change and channel
// aftertouch; 0 for system bytes.
inline constexpr int data_length(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 2;
    case 0xC0: case 0xD0: return 1;
    default: return 0;
    }
}

}  // namespace seq::engine
