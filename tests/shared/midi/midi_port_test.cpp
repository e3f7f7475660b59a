/*
 * Tests MidiPort both over a recording device and in its simulated form without one. Output calls
 * turn messages into units for the device, leaving out a repeated status byte. Input bytes are
 * stamped with the current position and wait in a ring until read takes them; a full ring raises
 * an overflow flag that blocks storing and reading until port_start runs again. The simulated port
 * produces its own input, either notes driven by play ticks or a sysex stream driven by idle
 * ticks.
 */
#include "shared/midi/midi_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "recording_device.h"

namespace shared::midi {
namespace {

using testing::Bytes;
using testing::RecordingDevice;

// The port owns the device, and the plain pointer serves to inspect it and make it fail. The
// device member has to stay above the port, whose initializer uses it. The stamp source reads
// position afresh for each byte, so a test sets position before sending.
struct PortFixture : ::testing::Test {
    RecordingDevice* device = new RecordingDevice;
    MidiPort port{std::unique_ptr<platform::midi::MidiDevice>(device)};
    Stamp position{};
    void SetUp() override {
        port.set_stamp_source([this] { return position; });
        ASSERT_TRUE(port.port_start());
    }
    // Takes entries until read refuses, so the result is also empty while the ring is overflowed.
    std::vector<RingEntry> drain() {
        std::vector<RingEntry> out;
        RingEntry e;
        while (port.read(e)) out.push_back(e);
        return out;
    }
};

// Both data bytes are filled in even where the status takes fewer; the status decides how many go
// out, so 0xC0, 5, 0xFF becomes two bytes.
struct Msg {
    std::uint8_t status, d1, d2;
};

// A status is left out when it equals the one still in force. The clock byte 0xF8 leaves that
// status standing, so the next note is just 61, 1, whereas song position 0xF2 cancels it and the
// next note carries 0x90 again.
TEST_F(PortFixture, OutMessageKeepsTheRunningStatusRule) {
    struct Case {
        const char* what;
        std::vector<Msg> messages;
        Bytes wire;
    };
    const Case cases[] = {
        {"two note-ons on one channel", {{0x90, 60, 100}, {0x90, 62, 90}}, {0x90, 60, 100, 62, 90}},
        {"program change then note-on", {{0xC0, 5, 0xFF}, {0x90, 60, 100}}, {0xC0, 5, 0x90, 60, 100}},
        {"two program changes", {{0xC3, 1, 0xFF}, {0xC3, 2, 0xFF}}, {0xC3, 1, 2}},
        {"another channel", {{0x90, 60, 1}, {0x91, 60, 1}}, {0x90, 60, 1, 0x91, 60, 1}},
        {"note-off after note-on", {{0x90, 60, 1}, {0x80, 60, 0}}, {0x90, 60, 1, 0x80, 60, 0}},
        {"a clock byte inside a run", {{0x90, 60, 1}, {0xF8, 0, 0}, {0x90, 61, 1}}, {0x90, 60, 1, 0xF8, 61, 1}},
        {"START alone", {{0xFA, 0, 0}}, {0xFA}},
        {"song position cancels the run",
         {{0x90, 60, 1}, {0xF2, 0x10, 0x00}, {0x90, 61, 1}},
         {0x90, 60, 1, 0xF2, 0x10, 0x00, 0x90, 61, 1}},
        {"tune request takes no data", {{0xF6, 0xFF, 0xFF}}, {0xF6}},
    };
    for (const Case& c : cases) {
        device->units.clear();
        port.out_byte(0xF7);  // forget the running status between cases
        // Removes the 0xF7 just sent, which would otherwise head the wire of this case.
        device->units.clear();
        for (const Msg& m : c.messages) port.out_message(m.status, m.d1, m.d2);
        EXPECT_EQ(device->wire(), c.wire) << c.what;
        EXPECT_EQ(device->units.size(), c.messages.size()) << c.what << ": one unit per message";
    }
}

TEST_F(PortFixture, RawBytesForgetTheRunningStatusAndGoOutWhole) {
    port.out_message(0x90, 60, 100);
    const Bytes dump = {0xF0, 0x43, 0x10, 0x01, 0xF7};
    port.out_bytes(dump.data(), dump.size());
    port.out_message(0x90, 61, 100);
    // Sent through out_byte, even a clock byte forgets the running status, unlike 0xF8 through
    // out_message; that is why units[4] carries its 0x90.
    port.out_byte(0xF8);
    port.out_message(0x90, 62, 100);
    ASSERT_EQ(device->units.size(), 5u);
    EXPECT_EQ(device->units[1], dump);
    EXPECT_EQ(device->units[2], (Bytes{0x90, 61, 100}));
    EXPECT_EQ(device->units[4], (Bytes{0x90, 62, 100}));
}

TEST_F(PortFixture, AStuckDeviceIsReportedOnceAndTheStatusIsResent) {
    port.out_message(0x90, 60, 100);
    device->fail_writes = true;
    port.out_message(0x90, 61, 100);
    // A second failure before anyone asks, which must still give a single report.
    port.out_message(0x90, 62, 100);
    EXPECT_TRUE(port.output_failed());
    EXPECT_TRUE(port.take_output_failure());
    EXPECT_FALSE(port.take_output_failure()) << "reported once";
    EXPECT_TRUE(port.output_failed()) << "sticky";
    device->fail_writes = false;
    port.out_message(0x90, 63, 100);
    EXPECT_EQ(device->units.back(), (Bytes{0x90, 63, 100})) << "the status may have been lost";
    // The failure state outlives the successful write above; the restart is what clears it.
    port.port_stop();
    ASSERT_TRUE(port.port_start());  // a restart retries the device
    EXPECT_FALSE(port.output_failed());
}

TEST_F(PortFixture, InputIsStampedWithTheWidePositionsLow16Bits) {
    // Goes through the InputSink interface, the side of the port on which a device delivers its
    // bytes.
    auto& sink = static_cast<platform::midi::InputSink&>(port);
    position = {12, 34};
    sink.on_midi_byte(0x90);
    sink.on_midi_byte(ACTIVE_SENSING);
    position = {-3, 191};
    sink.on_midi_byte(60);
    position = {70000, 7};  // an endless loop's beat: the stamp keeps 16 bits
    sink.on_midi_byte(100);
    EXPECT_TRUE(port.input_pending());
    const auto got = drain();
    ASSERT_EQ(got.size(), 3u) << "active sensing never reaches the ring";
    EXPECT_EQ(got[0].byte, 0x90);
    EXPECT_EQ(got[0].tick, 34);
    EXPECT_EQ(got[0].beat, 12);
    EXPECT_EQ(got[1].beat, -3);
    EXPECT_EQ(got[1].tick, 191);
    // 70000 - 65536 = 4464 is what is left of the beat in 16 bits.
    EXPECT_EQ(got[2].beat, static_cast<std::int16_t>(70000 - 65536));
    port.clear_input_pending();
    EXPECT_FALSE(port.input_pending());
}

TEST_F(PortFixture, BadWireInputIsStoredAsItComes) {
    // stray data, a real-time byte inside a message, a truncated sysex
    const Bytes wire = {0x40, 0x41, 0x90, 0xF8, 60, 100, 0xF0, 0x43, 0x12, 0x90, 61, 1};
    // Nothing is parsed or repaired on the way in, so all twelve bytes must come back in the same
    // order.
    for (auto b : wire) port.on_midi_byte(b);
    Bytes got;
    for (const auto& e : drain()) got.push_back(e.byte);
    EXPECT_EQ(got, wire);
}

TEST_F(PortFixture, The250thEntryOverflowsTheRingAndInputStopsUntilRestart) {
    for (int i = 0; i < RING_ENTRIES - 1; ++i) port.on_midi_byte(static_cast<std::uint8_t>(i & 0x7F));
    EXPECT_FALSE(port.overflowed());
    // The indices count bytes, four to an entry: 249 entries put the write index at 996.
    EXPECT_EQ(port.write_index(), (RING_ENTRIES - 1) * 4);
    port.on_midi_byte(1);
    EXPECT_TRUE(port.overflowed());
    // The 250th entry wraps the write index onto the read index, which looks just like an empty
    // ring; only the overflow flag tells the two apart.
    EXPECT_EQ(port.write_index(), port.read_index());
    port.on_midi_byte(2);  // dropped: nothing written over unread entries
    RingEntry e;
    EXPECT_FALSE(port.read(e)) << "consumers take no input while overflowed";
    EXPECT_FALSE(port.has_input());

    // Recovery stops and starts the device and sets both indices back to 0, so unread entries are
    // given up. The start made in SetUp is the first of the two counted below.
    EXPECT_EQ(recover_overflow(port), OverflowRecovery::reset);
    EXPECT_FALSE(port.overflowed());
    EXPECT_EQ(device->stops, 1);
    EXPECT_EQ(device->starts, 2) << "the same device restarted: connections kept";
    EXPECT_EQ(port.write_index(), 0);
    EXPECT_EQ(port.read_index(), 0);
    port.on_midi_byte(0x55);
    ASSERT_TRUE(port.read(e));
    EXPECT_EQ(e.byte, 0x55);
    EXPECT_EQ(recover_overflow(port), OverflowRecovery::none);
}

// The input wake is how a sleeping idle clock hears of a byte: after every
// byte stored (never for one dropped), and when the simulated stream restarts.
TEST_F(PortFixture, EveryByteStoredCallsTheInputWake) {
    // Atomic because the wake runs on whichever thread stores the byte, as the reader thread below
    // shows.
    std::atomic<int> wakes{0};
    port.set_input_wake([](void* n) { static_cast<std::atomic<int>*>(n)->fetch_add(1); }, &wakes);
    port.on_midi_byte(0x90);
    port.on_midi_byte(ACTIVE_SENSING);  // never stored
    port.on_midi_byte(0x3C);
    EXPECT_EQ(wakes.load(), 2);
    std::thread reader([&] { port.on_midi_byte(0x40); });  // the device's own thread
    reader.join();
    EXPECT_EQ(wakes.load(), 3);
    EXPECT_EQ(drain().size(), 3u);

    for (int i = 0; i < RING_ENTRIES; ++i) port.on_midi_byte(1);
    ASSERT_TRUE(port.overflowed());
    // Counted only once the ring has overflowed, so the test does not settle whether the byte that
    // raises the flag calls the wake.
    const int full = wakes.load();
    port.on_midi_byte(2);
    EXPECT_EQ(wakes.load(), full) << "a dropped byte has nothing to take";

    port.restart_simulated_sysex();
    EXPECT_EQ(wakes.load(), full + 1);
    EXPECT_TRUE(port.simulated_sysex_running());
    port.stop_simulated_sysex();
    EXPECT_FALSE(port.simulated_sysex_running());
}

TEST_F(PortFixture, OverflowRecoveryMessages) {
    for (int i = 0; i < RING_ENTRIES; ++i) port.on_midi_byte(0);
    // Set only now, since SetUp needs a start that succeeds.
    device->start_ok = false;
    EXPECT_EQ(recover_overflow(port), OverflowRecovery::reset_failed);
    EXPECT_STREQ(overflow_message(OverflowRecovery::reset_failed), "KOLM midi buffer overflow: unable to reset.");
    EXPECT_STREQ(overflow_message(OverflowRecovery::reset), "KOLM midi buffer overflow: resetting...");
    EXPECT_STREQ(overflow_message(OverflowRecovery::none), "");
}

// Random writes, reads and restarts against a plain model of the rules: the
// ring holds what was written and not read, in order; the 250th unread entry
// raises the overflow flag; while it stands nothing is stored or read; a
// restart empties the ring.
TEST_F(PortFixture, RandomTrafficFollowsTheRingModel) {
    // A fixed seed, so that a failing op number can be reached again with the same C library.
    std::srand(7);
    std::vector<std::uint8_t> model;  // unread entries
    bool overflow = false;
    int next = 0;
    RingEntry e;
    // Half of the steps write up to 39 bytes, four in ten read up to 39, and the rest may restart.
    // Writing outweighs reading, so the ring does fill up from time to time.
    for (int op = 0; op < 20000; ++op) {
        const int kind = std::rand() % 10;
        if (kind < 5) {
            const int n = std::rand() % 40;
            for (int i = 0; i < n; ++i) {
                // Values repeat after 127 bytes, which does not divide 250, so an entry left from
                // the previous lap of the ring shows up as a wrong value. The counter also
                // advances for bytes that get dropped.
                const auto b = static_cast<std::uint8_t>(next++ % 0x7F);
                port.on_midi_byte(b);
                if (overflow) continue;
                model.push_back(b);
                // The model keeps the 250th entry too, though it can never be read: the flag
                // blocks reading until the restart empties both sides.
                overflow = model.size() == RING_ENTRIES;
            }
        } else if (kind < 9) {
            const int n = std::rand() % 40;
            for (int i = 0; i < n; ++i) {
                const bool got = port.read(e);
                ASSERT_EQ(got, !overflow && !model.empty()) << "op " << op;
                if (!got) break;
                ASSERT_EQ(e.byte, model.front()) << "op " << op;
                model.erase(model.begin());
            }
        } else if (overflow || std::rand() % 8 == 0) {
            // An overflow makes the restart certain; otherwise one in eight of these steps
            // restarts a ring that may still hold unread entries.
            ASSERT_TRUE(port.port_start());
            model.clear();
            overflow = false;
        }
        ASSERT_EQ(port.overflowed(), overflow) << "op " << op;
        ASSERT_EQ(port.has_input(), !overflow && !model.empty()) << "op " << op;
    }
}

TEST_F(PortFixture, IndicesWrapAt1000) {
    RingEntry e;
    for (int i = 0; i < 600; ++i) {
        port.on_midi_byte(static_cast<std::uint8_t>(i & 0x7F));
        ASSERT_TRUE(port.read(e));
        ASSERT_EQ(e.byte, i & 0x7F);
        ASSERT_LT(port.read_index(), RING_BYTES);
    }
    // 600 entries are 2400 bytes, two full laps and 400 more. Each entry is read at once, so the
    // ring never holds more than one.
    EXPECT_EQ(port.read_index(), (600 * 4) % 1000);
    EXPECT_FALSE(port.overflowed());
}

// A reader thread floods the ring while the consumer drains it and restarts
// it after each overflow: within one run between restarts every entry read is
// the next one written, nothing lost, doubled or torn.
TEST_F(PortFixture, AFloodFasterThanTheConsumerNeverCorruptsTheRing) {
    std::atomic<bool> done{false};
    // Holds the producer back until the main thread is about to start reading.
    std::atomic<bool> consuming{false};
    std::thread producer([&] {
        while (!consuming.load()) std::this_thread::yield();
        // bursts of four rings' worth, with pauses the consumer can catch up in
        int i = 0;
        for (; i < 200000; ++i) {
            port.on_midi_byte(static_cast<std::uint8_t>(i % 127));
            if (i % 1000 == 999) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Then a trickle the consumer always keeps up with, once it has
        // restarted the ring, so even a slow machine reads entries.
        while (port.overflowed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Counts on from the flood's last i, so the byte sequence has no break between flood and
        // trickle.
        for (const int end = i + 50; i < end; ++i) {
            port.on_midi_byte(static_cast<std::uint8_t>(i % 127));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done.store(true);
    });
    consuming.store(true);
    int last = -1;
    int read = 0;
    int restarts = 0;
    RingEntry e;
    // After the producer is done the loop goes on until the remaining entries are read.
    while (!done.load() || port.has_input()) {
        if (port.read(e)) {
            ++read;
            // After a restart last is -1 and the first entry may have any value, because bytes
            // were dropped meanwhile. From then on each must follow the one before, with 126
            // followed by 0.
            if (last >= 0) {
                ASSERT_EQ(e.byte, (last + 1) % 127) << "after " << read << " entries";
            }
            last = e.byte;
        } else if (port.overflowed()) {
            // The fake device has no reader thread to stop, so the producer
            // keeps writing through the restart: harder than in use.
            ASSERT_TRUE(port.port_start());
            ++restarts;
            last = -1;
        }
    }
    producer.join();
    EXPECT_GT(read, 0) << restarts << " restarts";
    RecordProperty("restarts", restarts);
}

TEST(SimulatedPort, OutputIsDroppedAndStartSucceeds) {
    MidiPort port;
    EXPECT_TRUE(port.simulated());
    EXPECT_TRUE(port.port_start());
    port.out_message(0x90, 60, 100);
    port.out_byte(0xF0);
    port.port_stop();
}

TEST(SimulatedPort, FourBeatsOfPlayGiveThePatternAtTicks16_100_150) {
    MidiPort port;
    port.port_start();
    std::vector<RingEntry> got;
    RingEntry e;
    for (int beat = 0; beat < 4; ++beat)
        for (int tick = 0; tick < 192; ++tick) {
            // No stamp source is set: the position handed in for the tick is the one the entries
            // carry.
            port.simulate_play_tick({beat, static_cast<std::uint8_t>(tick)});
            while (port.read(e)) got.push_back(e);
        }
    struct Note {
        std::int16_t beat;
        std::uint8_t tick, key, velocity;
    };
    std::vector<Note> expected;
    for (int beat = 0; beat < 4; ++beat) {
        const auto b = static_cast<std::int16_t>(beat);
        // In beat 0 key 64 comes at tick 16 with velocity 0, then key 65 at ticks 100 and 150 with
        // velocity 20. Beat 1 opens with key 65 at velocity 0, which in MIDI ends the note started
        // in the beat before.
        expected.push_back({b, 16, static_cast<std::uint8_t>(64 + beat % 20), 0});
        expected.push_back({b, 100, static_cast<std::uint8_t>(64 + (beat + 1) % 20), 20});
        expected.push_back({b, 150, static_cast<std::uint8_t>(64 + (beat + 1) % 20), 20});
    }
    // Each note takes three entries, as the simulated input repeats the 0x90 every time: 12 notes
    // make 36 entries.
    ASSERT_EQ(got.size(), expected.size() * 3);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Note& n = expected[i];
        const Bytes bytes = {got[3 * i].byte, got[3 * i + 1].byte, got[3 * i + 2].byte};
        EXPECT_EQ(bytes, (Bytes{0x90, n.key, n.velocity})) << "note " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(got[3 * i + k].beat, n.beat) << "note " << i;
            EXPECT_EQ(got[3 * i + k].tick, n.tick) << "note " << i;
        }
    }
}

TEST(SimulatedPort, TheSysexStreamRunsFromARestartUntil30000Bytes) {
    MidiPort port;
    port.port_start();
    RingEntry e;
    port.simulate_idle_tick();
    EXPECT_FALSE(port.read(e)) << "no stream until the receiver starts one";

    port.restart_simulated_sysex();
    std::vector<std::uint8_t> stream;
    int ticks = 0;
    // The limit of 4000 ticks keeps a stream that fails to end from hanging the test.
    for (; ticks < 4000; ++ticks) {
        port.simulate_idle_tick();
        int n = 0;
        while (port.read(e)) {
            EXPECT_EQ(e.beat, 0);
            EXPECT_EQ(e.tick, 0);
            stream.push_back(e.byte);
            ++n;
        }
        // The first tick without a byte marks the end and is not counted.
        if (n == 0) break;
        ASSERT_LE(n, 10);
    }
    ASSERT_EQ(stream.size(), SIM_SYSEX_END);
    // At no more than 10 bytes a tick, 30000 bytes in 3000 ticks means that each tick gave exactly
    // 10.
    EXPECT_EQ(ticks, 3000);
    EXPECT_EQ(stream[0], 0xF0);
    EXPECT_EQ(stream[1], 1);
    // The positions checked show a dump starting at 0 and again at 500, with its 0xF7 at offset
    // 449. The data bytes checked are their stream position modulo 128, so 501 gives 117 and 29999
    // gives 47.
    EXPECT_EQ(stream[449], 0xF7);
    EXPECT_EQ(stream[500], 0xF0);
    EXPECT_EQ(stream[501], 501 % 128);
    EXPECT_EQ(stream[29999], 29999 % 128);

    // A restart also works after the stream has run out. One tick then gives 10 bytes, and the
    // tick after the stop adds none.
    port.restart_simulated_sysex();
    port.simulate_idle_tick();
    port.stop_simulated_sysex();  // disk mode
    port.simulate_idle_tick();
    int n = 0;
    while (port.read(e)) ++n;
    EXPECT_EQ(n, 10);
}

}  // namespace
}  // namespace shared::midi
