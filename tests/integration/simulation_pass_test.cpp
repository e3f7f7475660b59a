// Without a card: the real clock's tick routine feeds the port's synthetic
// note pattern, and a recording pass takes it down at ticks 16, 100 and 150.
#include <gtest/gtest.h>

#include <cstdio>

#include "rig.h"

namespace kolm_integration {
namespace {

// A track's events before `end_beat` as "BEAT.TICK:ST,D1,D2".
std::string events_before(const seq::song::Song& song, int slot, int end_beat) {
    std::string s;
    char buf[40];
    int beat = -1;
    for (const seq::song::EventCell* c = song.slots[slot].events; c && !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) beat = c->beat_number();
        if (!c->is_event() || beat >= end_beat) continue;
        std::snprintf(buf, sizeof buf, "%d.%d:%02X,%02X,%02X", beat, c->tick, c->status, c->data1, c->data2);
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

TEST(SimulationPass, RecordingTakesTheSyntheticPattern) {
    Rig rig(nullptr);
    ASSERT_TRUE(rig.port.simulated());
    ASSERT_FALSE(rig.card_present);
    fill_track(rig.song, 0, 1, 1, {});

    const auto r = rig.run_pass(0, {.tempo = 239, .record = true, .record_slot = 0, .stop_at = 3 * 192 + 40});
    ASSERT_GE(r.stop.beat, 3);
    // Beats 0..2 are complete whatever the stop; the first release has its
    // note-on sealed at the take's start.
    EXPECT_EQ(events_before(rig.song, 0, 3),
              "0.0:90,40,01 0.16:80,40,00 0.100:90,41,14 0.150:90,41,14 1.16:80,41,00 1.100:90,42,14 "
              "1.150:90,42,14 2.16:80,42,00 2.100:90,43,14 2.150:90,43,14");
}

TEST(SimulationPass, NoSyntheticNotesReachAPassWithACard) {
    platform::audio::NullChip chip;
    Rig rig(nullptr, {.chip = &chip});
    ASSERT_TRUE(rig.card_present) << "FM sound alone makes the card present";
    fill_track(rig.song, 0, 1, 1, {});
    rig.run_pass(0, {.tempo = 239, .record = true, .record_slot = 0, .stop_at = 2 * 192});
    EXPECT_EQ(events_before(rig.song, 0, 100), "");
}

}  // namespace
}  // namespace kolm_integration
