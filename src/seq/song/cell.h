// EventCell: the 4-byte unit of every track's cell list.
//
//   byte 0      kind
//   0..191      event at this tick of the current beat   status, data1, data2
//   192 BEAT    start of a beat        beat number (LE, bytes 1-2), beat summary (byte 3)
//   193 END     end of the track       0, 0, 128 once summaries are computed
//   194 START   first cell of a list   0, 0, 0
//   195 VOID    marked for removal     whatever the cell held (inside an edit only)
//
// Time: 192 ticks per beat (a quarter note); absolute position = beat * 192 + tick.
#pragma once

#include <cstdint>

#include "shared/config/tempo_range.h"

namespace seq::song {

inline constexpr int TICKS_PER_BEAT = 192;
inline constexpr int MAX_BEATS = 10000;   // beats 0..9999
inline constexpr int LAST_BEAT = MAX_BEATS - 1;      // 9999
inline constexpr int LAST_TICK = TICKS_PER_BEAT - 1; // 191
inline constexpr int MAX_CELLS = 16380;   // 128 blocks of 128 cells, less four
using shared::config::TEMPO_MAX;  // 6..239 beats per minute
using shared::config::TEMPO_MIN;

inline constexpr std::uint8_t BEAT_MARK = 192;
inline constexpr std::uint8_t END_MARK = 193;
inline constexpr std::uint8_t START_MARK = 194;
inline constexpr std::uint8_t VOID_MARK = 195;

// beat_summary bits (byte 3 of a BEAT_MARK); same order as a track's filters byte.
inline constexpr std::uint8_t SUM_NOTE = 0x01;        // a note sounds during the beat
inline constexpr std::uint8_t SUM_POLY_AFT = 0x02;    // 0xA0
inline constexpr std::uint8_t SUM_CONTROL = 0x04;     // 0xB0
inline constexpr std::uint8_t SUM_PROGRAM = 0x08;     // 0xC0
inline constexpr std::uint8_t SUM_AFTERTOUCH = 0x10;  // 0xD0
inline constexpr std::uint8_t SUM_BENDER = 0x20;      // 0xE0
inline constexpr std::uint8_t SUM_TEMPO = 0x40;       // 0xF0..0xFF
inline constexpr std::uint8_t SUM_KEPT = 0x80;        // never touched by recomputation
inline constexpr std::uint8_t END_SUMMARISED = 128;   // END_MARK byte 3 after recomputation

// Status classes (high nibble of the status byte).
inline constexpr std::uint8_t NOTE_OFF = 0x80;
inline constexpr std::uint8_t NOTE_ON = 0x90;
inline constexpr std::uint8_t POLY_AFTERTOUCH = 0xA0;
inline constexpr std::uint8_t CONTROL_CHANGE = 0xB0;
inline constexpr std::uint8_t PROGRAM_CHANGE = 0xC0;
inline constexpr std::uint8_t CHANNEL_AFTERTOUCH = 0xD0;
inline constexpr std::uint8_t PITCH_BENDER = 0xE0;
inline constexpr std::uint8_t TEMPO_CHANGE = 0xF0;  // 0xF1..0xFF are tempo cells too
inline constexpr std::uint8_t NO_DATA = 0xFF;       // missing second data byte

// Data bytes after a cell's status byte: one for program change, channel
// aftertouch and tempo cells, two for every other channel message.
inline constexpr int data_bytes_of(std::uint8_t status) {
    switch (status & 0xF0) {
    case PROGRAM_CHANGE:
    case CHANNEL_AFTERTOUCH:
    case TEMPO_CHANGE: return 1;
    default: return 2;
    }
}

struct EventCell {
    std::uint8_t tick = 0;  // byte 0: tick 0..191 or a marker kind
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    std::uint8_t kind() const { return tick; }
    bool is_event() const { return tick < BEAT_MARK; }
    bool is_beat_mark() const { return tick == BEAT_MARK; }
    bool is_end_mark() const { return tick == END_MARK; }
    bool is_start_mark() const { return tick == START_MARK; }
    bool is_void() const { return tick == VOID_MARK; }
    // BEAT, END or START (VOID is not a structural marker).
    bool is_marker() const { return tick >= BEAT_MARK && tick <= START_MARK; }

    // BEAT_MARK fields.
    std::uint16_t beat_number() const {
        return static_cast<std::uint16_t>(status | (data1 << 8));
    }
    void set_beat_number(int beat) {
        status = static_cast<std::uint8_t>(beat & 0xFF);
        data1 = static_cast<std::uint8_t>((beat >> 8) & 0xFF);
    }
    std::uint8_t beat_summary() const { return data2; }
    void set_beat_summary(std::uint8_t s) { data2 = s; }

    // Event fields.
    std::uint8_t channel() const { return status & 0x0F; }
    std::uint8_t status_class() const { return status & 0xF0; }
    bool is_note_on() const { return is_event() && status_class() == NOTE_ON; }
    bool is_note_off() const { return is_event() && status_class() == NOTE_OFF; }
    bool is_note() const { return is_note_on() || is_note_off(); }

    friend bool operator==(const EventCell&, const EventCell&) = default;
};
static_assert(sizeof(EventCell) == 4, "cells are stored and copied as 4 bytes");

inline constexpr EventCell make_event(int tick, int status, int data1, int data2) {
    return EventCell{static_cast<std::uint8_t>(tick), static_cast<std::uint8_t>(status),
                     static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2)};
}
inline constexpr EventCell make_beat_mark(int beat, int summary = 0) {
    return EventCell{BEAT_MARK, static_cast<std::uint8_t>(beat & 0xFF),
                     static_cast<std::uint8_t>((beat >> 8) & 0xFF),
                     static_cast<std::uint8_t>(summary)};
}
inline constexpr EventCell make_start_mark() { return EventCell{START_MARK, 0, 0, 0}; }
inline constexpr EventCell make_end_mark(int byte3 = 0) {
    return EventCell{END_MARK, 0, 0, static_cast<std::uint8_t>(byte3)};
}

// The summary bit an event cell sets in its beat (0 for cells that set none).
inline constexpr std::uint8_t summary_bit_of_status(std::uint8_t status) {
    switch (status & 0xF0) {
    case NOTE_OFF:
    case NOTE_ON: return SUM_NOTE;
    case POLY_AFTERTOUCH: return SUM_POLY_AFT;
    case CONTROL_CHANGE: return SUM_CONTROL;
    case PROGRAM_CHANGE: return SUM_PROGRAM;
    case CHANNEL_AFTERTOUCH: return SUM_AFTERTOUCH;
    case PITCH_BENDER: return SUM_BENDER;
    case TEMPO_CHANGE: return SUM_TEMPO;
    default: return 0;
    }
}

// Event numbers as the editors name event kinds:
// 0..127 that controller, 128 channel aftertouch, 129 program, 130 bender, 131 tempo.
inline constexpr int EVENT_AFTERTOUCH = 128;
inline constexpr int EVENT_PROGRAM = 129;
inline constexpr int EVENT_BENDER = 130;
inline constexpr int EVENT_TEMPO = 131;

// Status class of an event number; every other number maps to control change.
inline constexpr std::uint8_t status_of_event_number(int number) {
    switch (number) {
    case EVENT_AFTERTOUCH: return CHANNEL_AFTERTOUCH;
    case EVENT_PROGRAM: return PROGRAM_CHANGE;
    case EVENT_BENDER: return PITCH_BENDER;
    case EVENT_TEMPO: return TEMPO_CHANGE;
    default: return CONTROL_CHANGE;
    }
}

// Event number of a non-note cell; -1 for notes and polyphonic aftertouch.
inline constexpr int event_number_of(const EventCell& c) {
    switch (c.status & 0xF0) {
    case CONTROL_CHANGE: return c.data1;
    case CHANNEL_AFTERTOUCH: return EVENT_AFTERTOUCH;
    case PROGRAM_CHANGE: return EVENT_PROGRAM;
    case PITCH_BENDER: return EVENT_BENDER;
    case TEMPO_CHANGE: return EVENT_TEMPO;
    default: return -1;
    }
}

// Value range of an event number: bender -8192..8191, tempo 6..239, others 0..127.
inline constexpr int event_value_min(int number) {
    return number == EVENT_BENDER ? -8192 : number == EVENT_TEMPO ? TEMPO_MIN : 0;
}
inline constexpr int event_value_max(int number) {
    return number == EVENT_BENDER ? 8191 : number == EVENT_TEMPO ? TEMPO_MAX : 127;
}

// The value an event cell carries for its event number.
inline constexpr int event_value_of(const EventCell& c) {
    switch (c.status & 0xF0) {
    case CONTROL_CHANGE: return c.data2;
    case PITCH_BENDER: return ((c.data1 & 0x7F) | ((c.data2 & 0x7F) << 7)) - 8192;
    default: return c.data1;  // program, aftertouch, tempo
    }
}

// Writes value into the data bytes of a cell of the given event number
// (the value is expected within its range).
inline constexpr void set_event_value(EventCell& c, int number, int value) {
    if (number == EVENT_BENDER) {
        int v = value + 8192;
        c.data1 = static_cast<std::uint8_t>(v & 0x7F);
        c.data2 = static_cast<std::uint8_t>((v >> 7) & 0x7F);
    } else if (number < 128) {
        c.data1 = static_cast<std::uint8_t>(number);
        c.data2 = static_cast<std::uint8_t>(value);
    } else {
        c.data1 = static_cast<std::uint8_t>(value);
        c.data2 = NO_DATA;
    }
}

inline constexpr std::int32_t absolute_ticks(std::int32_t beat, std::int32_t tick) {
    return beat * TICKS_PER_BEAT + tick;
}

}  // namespace seq::song
