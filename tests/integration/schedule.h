// A small song that exercises the engine's schedule, and what it must send.
//
//   slot 0, channel 1: a chord at 0:0, released at 0:96; a tempo cell 239 at
//                      1:0 (the pass starts at 120); a note at 2:0 .. 2:96
//   slot 1, channel 2: one beat, looped twice more: a note 0:48 .. 0:144
//   slot 2, channel 3: delay +24: a program change and a note at 1:0 -> 1:24,
//                      the note's release at 1:100 -> 1:124
//
// No two tracks send in the same tick, so the order on the wire is fixed.
#pragma once

#include "rig.h"

namespace kolm_integration {

inline constexpr int SCHEDULE_TEMPO = 120;
inline constexpr int SCHEDULE_FAST_TEMPO = 239;
inline constexpr int SCHEDULE_TEMPO_TICK = 192;  // where the tempo cell lies

inline void build_schedule_song(seq::song::Song& song) {
    fill_track(song, 0, 3, 1,
               {{0, 0, 0x90, 60, 100}, {0, 0, 0x90, 64, 100}, {0, 96, 0x80, 60, 64}, {0, 96, 0x80, 64, 64},
                {1, 0, 0xF0, SCHEDULE_FAST_TEMPO, 0xFF}, {2, 0, 0x90, 67, 100}, {2, 96, 0x80, 67, 64}});
    fill_track(song, 1, 1, 2, {{0, 48, 0x90, 48, 80}, {0, 144, 0x80, 48, 64}});
    song.slots[1].looping_beat = 0;
    song.slots[1].loops = 2;
    fill_track(song, 2, 2, 3, {{1, 0, 0xC0, 5, 0xFF}, {1, 0, 0x90, 36, 112}, {1, 100, 0x80, 36, 0}});
    song.slots[2].delay = 24;
}

// One tick's output on the wire: the bytes as the port sends them (running
// status applied) and the whole messages a message-based peer receives.
struct Due {
    int beat, tick;
    Bytes wire;
    std::vector<Bytes> messages;
};

inline std::vector<Due> schedule_song_output() {
    return {
        {0, 0, {0x90, 0x3C, 0x64, 0x40, 0x64}, {{0x90, 0x3C, 0x64}, {0x90, 0x40, 0x64}}},
        {0, 48, {0x91, 0x30, 0x50}, {{0x91, 0x30, 0x50}}},
        {0, 96, {0x80, 0x3C, 0x40, 0x40, 0x40}, {{0x80, 0x3C, 0x40}, {0x80, 0x40, 0x40}}},
        {0, 144, {0x81, 0x30, 0x40}, {{0x81, 0x30, 0x40}}},
        {1, 24, {0xC2, 0x05, 0x92, 0x24, 0x70}, {{0xC2, 0x05}, {0x92, 0x24, 0x70}}},
        {1, 48, {0x91, 0x30, 0x50}, {{0x91, 0x30, 0x50}}},
        {1, 124, {0x82, 0x24, 0x00}, {{0x82, 0x24, 0x00}}},
        {1, 144, {0x81, 0x30, 0x40}, {{0x81, 0x30, 0x40}}},
        {2, 0, {0x90, 0x43, 0x64}, {{0x90, 0x43, 0x64}}},
        {2, 48, {0x91, 0x30, 0x50}, {{0x91, 0x30, 0x50}}},
        {2, 96, {0x80, 0x43, 0x40}, {{0x80, 0x43, 0x40}}},
        {2, 144, {0x81, 0x30, 0x40}, {{0x81, 0x30, 0x40}}},
    };
}

// Milliseconds from (0, 0) to (beat, tick) under the song's tempo map.
inline double schedule_ms(int beat, int tick) {
    const long p = beat * 192L + tick;
    const long slow = std::min(p, static_cast<long>(SCHEDULE_TEMPO_TICK));
    return slow * tick_ms(SCHEDULE_TEMPO) + (p - slow) * tick_ms(SCHEDULE_FAST_TEMPO);
}

// Generous bounds for a loaded machine: a gap may be off by 20 ms plus 10%.
inline double gap_tolerance_ms(double expected) { return 20.0 + 0.1 * expected; }

// Checks that consecutive groups arrive with the schedule's spacing;
// `times_ms` holds each group's arrival relative to any origin.
inline void expect_spacing(const std::vector<Due>& due, const std::vector<double>& times_ms) {
    ASSERT_EQ(due.size(), times_ms.size());
    for (std::size_t i = 1; i < due.size(); ++i) {
        const double expected = schedule_ms(due[i].beat, due[i].tick) - schedule_ms(due[i - 1].beat, due[i - 1].tick);
        const double got = times_ms[i] - times_ms[i - 1];
        EXPECT_NEAR(got, expected, gap_tolerance_ms(expected))
            << "from " << due[i - 1].beat << ":" << due[i - 1].tick << " to " << due[i].beat << ":" << due[i].tick;
    }
    // The whole pass is neither early nor much late: the tempo cell took effect.
    const double total = schedule_ms(due.back().beat, due.back().tick);
    const double got = times_ms.back() - times_ms.front();
    EXPECT_GT(got, total - 20.0);
    EXPECT_LT(got, total * 1.25 + 50.0);
}

}  // namespace kolm_integration
