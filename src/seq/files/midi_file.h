#pragma once
// Standard MIDI Files: constants shared by the reader and the writer.
//
// Big-endian throughout. "MThd" length format tracks division, then one
// "MTrk" chunk per track: delta time (variable-length quantity, at most four
// bytes), event, repeated; channel messages may use running status; meta
// events are 0xFF type length data; sysex events 0xF0/0xF7 length data.

#include <cstdint>

namespace seq::files {

inline constexpr char MIDI_HEADER_ID[4] = {'M', 'T', 'h', 'd'};
inline constexpr char MIDI_TRACK_ID[4] = {'M', 'T', 'r', 'k'};
inline constexpr int SMPTE_DIVISION = 120;  // ticks per quarter taken for SMPTE time
inline constexpr int WRITE_DIVISION = 192;  // one file tick per song tick

inline constexpr std::uint8_t META = 0xFF;
inline constexpr std::uint8_t META_TEXT_FIRST = 0x01;
inline constexpr std::uint8_t META_TEXT_LAST = 0x0F;
inline constexpr std::uint8_t META_TRACK_NAME = 0x03;
inline constexpr std::uint8_t META_END_OF_TRACK = 0x2F;
inline constexpr std::uint8_t META_TEMPO = 0x51;
inline constexpr std::uint8_t META_TIME_SIGNATURE = 0x58;
inline constexpr std::uint8_t META_SEQUENCER_SPECIFIC = 0x7F;

// Our sequencer-specific meta event (FF 7F): the non-commercial ID 7D, the
// tag "KOL", then what it says. 'F': the track plays on the FM port (its
// channels are FM channels 17..32), which a Standard MIDI File cannot say.
// Other programs skip the event.
inline constexpr std::uint8_t FM_PORT_META[] = {0x7D, 'K', 'O', 'L', 'F'};
inline constexpr std::uint8_t SYSEX = 0xF0;
inline constexpr std::uint8_t SYSEX_ESCAPE = 0xF7;

}  // namespace seq::files
