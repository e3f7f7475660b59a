// Without a card the clock's tick routine makes up MIDI input in the port's
// ring, exactly as a card's input would arrive; with a card it never does.

#include <gtest/gtest.h>

#include <vector>

#include "seq/clock/clock_control.h"
#include "seq/clock/clock_wiring.h"
#include "seq/song/song_state.h"

namespace seq::clock {
namespace {

// Play starts on hold and the position stands still until a task releases it, so this engine does
// so at every step.
struct Released : TimerTask {
    Clock* clock = nullptr;
    void step() override { clock->release_hold(); }
};

// The order of the members matters: hooks refers to port, and clock to timer, state and hooks.
// engine comes before clock so that it is still there when the clock is destroyed.
struct SimulatedRun : ::testing::Test {
    platform::clock::ManualTimer timer;
    song::SongState state;
    shared::midi::MidiPort port;  // no device: simulation
    SimulationHooks hooks{port};
    Released engine;
    Clock clock{timer, state, hooks};
    void SetUp() override {
        engine.clock = &clock;
        clock.set_tasks(nullptr, &engine);
        // The ring entries get their beat and tick from this source, and the recording test checks
        // both.
        port.set_stamp_source(song_stamp_source(state));
        port.port_start();
    }
    std::vector<shared::midi::RingEntry> drain() {
        std::vector<shared::midi::RingEntry> out;
        shared::midi::RingEntry e;
        while (port.read(e)) out.push_back(e);
        return out;
    }
};

TEST_F(SimulatedRun, FourBeatsOfRecordingGiveTheNotesAtTicks16_100_150) {
    clock.set_card_present(false);
    // One tick before (0, 0), so the 768 ticks of the loop cover beats 0 to 3 in full.
    state.set_transport(-1, 191);
    clock.clock_play(120);
    timer.fire();  // the engine releases the hold
    std::vector<shared::midi::RingEntry> got;
    for (int i = 0; i < 4 * 192; ++i) {
        timer.fire();
        for (const auto& e : drain()) got.push_back(e);
    }
    clock.clock_idle();
    // Four beats of three messages, three bytes to a message: 36 entries.
    ASSERT_EQ(got.size(), 4u * 3 * 3);
    const int ticks[] = {16, 100, 150};
    for (int beat = 0; beat < 4; ++beat)
        for (int n = 0; n < 3; ++n) {
            const auto* e = &got[static_cast<std::size_t>((beat * 3 + n) * 3)];
            // At tick 16 the key struck in the beat before is let go, as a note-on with velocity
            // 0; ticks 100 and 150 strike the next key with velocity 20. In beat 1 that is 65 off,
            // then 66 twice.
            const int key = n == 0 ? 64 + beat % 20 : 64 + (beat + 1) % 20;
            EXPECT_EQ(e[0].byte, 0x90);
            EXPECT_EQ(e[1].byte, key) << "beat " << beat << " tick " << ticks[n];
            EXPECT_EQ(e[2].byte, n == 0 ? 0 : 20);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(e[k].beat, beat);
                EXPECT_EQ(e[k].tick, ticks[n]);
            }
        }
}

TEST_F(SimulatedRun, IdleTicksCarryTheSysexStreamAndDiskModeEndsIt) {
    clock.set_card_present(false);
    clock.clock_idle();
    timer.run(5);
    EXPECT_TRUE(drain().empty()) << "no stream before the receiver asks";
    port.restart_simulated_sysex();
    timer.run(5);
    const auto got = drain();
    // Five idle ticks bring ten bytes apiece, and 0xF0 opens a sysex message.
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got[0].byte, 0xF0);
    clock.disk_enter(false);
    // Discards what arrived before the stream was ended, so the next five ticks are judged alone.
    drain();
    timer.run(5);
    EXPECT_TRUE(drain().empty());
    clock.disk_leave();
}

TEST_F(SimulatedRun, WithACardNoFakeNoteReachesTheRing) {
    clock.set_card_present(true);
    // The stream is asked for on purpose: with a card present neither idle nor play ticks may feed
    // it.
    port.restart_simulated_sysex();
    clock.clock_idle();
    timer.run(10);
    clock.clock_play(120);
    timer.run(2 * 192);
    EXPECT_TRUE(drain().empty());
}

}  // namespace
}  // namespace seq::clock
