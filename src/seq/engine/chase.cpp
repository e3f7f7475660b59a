// Chase: the controllers, program, aftertouch, bender and tempo as they stand
// at the start of a beat, rebuilt from the song and sent.
//
// For each port and channel a table of the 132 event kinds keeps the value of
// the event last played before the beat, with the song time at which it was
// last played (loop repetitions included). Of two events with the same time
// the one that playback sends later wins: the later slot, and within a track
// the later cell.
#include <array>
#include <cstdint>

#include "seq/engine/realtime.h"
#include "seq/clock/clock_rates.h"

namespace seq::engine {

using song::EventCell;
using song::TrackHeader;

namespace {

constexpr int KINDS = 132;  // 0..127 controllers, then aftertouch, program, bender, tempo
constexpr int KIND_AFTERTOUCH = 128;
constexpr int KIND_PROGRAM = 129;
constexpr int KIND_BENDER = 130;
constexpr int KIND_TEMPO = 131;
constexpr int BENDER_BIAS = 308;  // stored bender values are data2 * 128 + data1 + 308
constexpr int BENDER_CENTRE = 64 * 128 + BENDER_BIAS;

struct KindTable {
    std::array<int, KINDS> value{};
    std::array<std::int64_t, KINDS> time{};
    KindTable() { time.fill(-1); }
    void offer(int kind, int v, std::int64_t t) {
        if (t >= time[static_cast<std::size_t>(kind)]) {
            time[static_cast<std::size_t>(kind)] = t;
            value[static_cast<std::size_t>(kind)] = v;
        }
    }
    void initial(int kind, int v) {
        if (time[static_cast<std::size_t>(kind)] < 0) offer(kind, v, 0);
    }
    bool set(int kind) const { return time[static_cast<std::size_t>(kind)] >= 0; }
};

// The song time (absolute ticks) at which the event at (track beat tb, tick)
// was last played before song beat c; -1 when it was not played before c.
// The loop region L..beats-1 repeats n more times (100 = as often as fits in
// 9999 beats), repetition k playing track beat tb at song beat tb + k * e.
std::int64_t last_played(const TrackHeader& h, int tb, int tick, int c) {
    if (tb >= c) return -1;
    int e = h.beats - h.looping_beat;
    int n = h.loop_count();
    if (n == song::LOOPS_ENDLESS && e >= 1) n = 9999 / e;
    std::int64_t beat = tb;
    if (h.looping_on() && e >= 1 && n > 0 && tb >= h.looping_beat) {
        std::int64_t k = (std::int64_t(c) - 1 - tb) / e;
        if (k > n) k = n;
        beat = tb + k * e;
    }
    return beat * song::TICKS_PER_BEAT + tick;
}

// Kind and value of a chased event; false for notes and poly aftertouch.
bool kind_of(const EventCell& cell, int& kind, int& value) {
    switch (cell.status & 0xF0) {
    case song::CONTROL_CHANGE: kind = cell.data1 & 0x7F; value = cell.data2 & 0x7F; return true;
    case song::CHANNEL_AFTERTOUCH: kind = KIND_AFTERTOUCH; value = cell.data1 & 0x7F; return true;
    case song::PROGRAM_CHANGE: kind = KIND_PROGRAM; value = cell.data1 & 0x7F; return true;
    case song::PITCH_BENDER:
        kind = KIND_BENDER;
        value = (cell.data2 & 0x7F) * 128 + (cell.data1 & 0x7F) + BENDER_BIAS;
        return true;
    case song::TEMPO_CHANGE: kind = KIND_TEMPO; value = clock::clamp_tempo(cell.data1); return true;
    default: return false;
    }
}

// Adds one track's events on `channel` to the table.
void collect(const TrackHeader& h, int channel, int c, KindTable& table) {
    if (h.has_fixed_channel()) {
        if (h.initial_volume < song::NO_VALUE) table.initial(CC_VOLUME, h.initial_volume);
        if (h.initial_balance < song::NO_VALUE) table.initial(CC_BALANCE, h.initial_balance);
        if (h.initial_bank >= 0 && h.initial_bank <= 16383 && !table.set(CC_BANK) && !table.set(CC_BANK_LSB)) {
            table.initial(CC_BANK, h.initial_bank / 128);
            table.initial(CC_BANK_LSB, h.initial_bank % 128);
        }
        if (h.initial_patch < song::NO_VALUE) table.initial(KIND_PROGRAM, h.initial_patch);
        table.initial(KIND_BENDER, BENDER_CENTRE);
    }
    if (!h.events) return;
    int tb = 0;
    const EventCell* end = h.events + h.cells;
    for (const EventCell* p = h.events; p < end; ++p) {
        if (p->is_beat_mark()) {
            tb = p->beat_number();
            if (tb >= c) break;  // nothing of beat c or later was played before it
            continue;
        }
        if (p->is_end_mark()) break;
        if (!p->is_event()) continue;
        int kind = 0, value = 0;
        if (!kind_of(*p, kind, value)) continue;
        if (kind != KIND_TEMPO && !h.has_fixed_channel() && (p->status & 0x0F) != channel) continue;
        std::int64_t t = last_played(h, tb, p->tick, c);
        if (t >= 0) table.offer(kind, value, t);
    }
}

}  // namespace

void Realtime::chase(int beat) {
    std::int64_t tempo_time = -1;
    int tempo = song_.state.initial_tempo;
    for (int port = song::PORT_MIDI; port <= song::PORT_FM; ++port) {
        for (int ch = 0; ch < MIDI_CHANNELS; ++ch) {
            KindTable table;
            for (int s = 0; s < song::TRACK_COUNT; ++s) {
                const TrackHeader& h = song_.slots[static_cast<std::size_t>(s)];
                if (h.port != port || !h.holds_data() || h.is_archived()) continue;
                if (h.has_fixed_channel() && h.channel() != ch) continue;
                collect(h, ch, beat, table);
            }
            auto send = [&](int kind) {
                if (!table.set(kind)) return;
                int v = table.value[static_cast<std::size_t>(kind)];
                std::uint8_t flags = port == song::PORT_FM ? POST_FM : 0;
                auto c = static_cast<std::uint8_t>(ch);
                if (kind < 128)
                    post_message(flags, static_cast<std::uint8_t>(0xB0 | c), static_cast<std::uint8_t>(kind),
                                 static_cast<std::uint8_t>(v));
                else if (kind == KIND_AFTERTOUCH)
                    post_message(flags, static_cast<std::uint8_t>(0xD0 | c), static_cast<std::uint8_t>(v), song::NO_DATA);
                else if (kind == KIND_PROGRAM)
                    post_message(flags, static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(v), song::NO_DATA);
                else
                    post_message(flags, static_cast<std::uint8_t>(0xE0 | c),
                                 static_cast<std::uint8_t>((v - BENDER_BIAS) % 128),
                                 static_cast<std::uint8_t>((v - BENDER_BIAS) / 128));
            };
            if (port == song::PORT_MIDI)
                for (int k = 0; k <= KIND_BENDER; ++k) send(k);
            else
                for (int k = KIND_BENDER; k >= 0; --k) send(k);
            if (table.set(KIND_TEMPO) && table.time[KIND_TEMPO] > tempo_time) {
                tempo_time = table.time[KIND_TEMPO];
                tempo = table.value[KIND_TEMPO];
            }
        }
    }
    // The engine takes the new tempo at its next tick; outside a pass it only
    // becomes the current tempo.
    hand_tempo(tempo);
}

}  // namespace seq::engine
