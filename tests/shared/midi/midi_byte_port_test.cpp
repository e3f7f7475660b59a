/*
 * Exercises a byte-wide MIDI port whose input side is a ring and whose output side hands bytes to
 * a device unchanged. on_midi_byte stores a byte unless it is active sensing or the ring is full,
 * and a tap sees what was stored. read_byte takes the oldest byte or returns -1, and
 * read_byte_wait does the same after sleeping up to a time limit. Each test starts the port before
 * it sends anything.
 */
#include "shared/midi/midi_byte_port.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "recording_device.h"

namespace shared::midi {
namespace {

using testing::Bytes;
using testing::RecordingDevice;

TEST(MidiBytePort, PlainBytesInOrderWithoutActiveSensing) {
    MidiBytePort port(FM_EDITOR_RING);
    ASSERT_TRUE(port.port_start());
    EXPECT_EQ(port.read_byte(), -1);
    // The two 0xFE bytes sit inside the message and must vanish without disturbing it, while the
    // clock byte 0xF8 is kept.
    for (std::uint8_t b : {0x90, 0xFE, 60, 0xFE, 0xF8, 100}) port.on_midi_byte(b);
    Bytes got;
    for (int b; (b = port.read_byte()) >= 0;) got.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(got, (Bytes{0x90, 60, 0xF8, 100}));
}

TEST(MidiBytePort, AFullRingDropsNewBytesInsteadOfOverwritingUnreadOnes) {
    MidiBytePort port(FM_EDITOR_RING);
    port.port_start();
    for (int i = 0; i < 250; ++i) port.on_midi_byte(static_cast<std::uint8_t>(i & 0x7F));
    // One slot stays free so that a full ring differs from an empty one; everything past
    // FM_EDITOR_RING - 1 bytes is counted as dropped.
    EXPECT_EQ(port.dropped(), 250u - (FM_EDITOR_RING - 1));
    for (int i = 0; i < static_cast<int>(FM_EDITOR_RING) - 1; ++i) ASSERT_EQ(port.read_byte(), i & 0x7F);
    EXPECT_EQ(port.read_byte(), -1);
    port.on_midi_byte(5);  // room again, and the indices wrap
    EXPECT_EQ(port.read_byte(), 5);
    // After FM_EDITOR_RING - 1 reads the index stood on the last slot, so one more byte takes it
    // round to 0.
    EXPECT_EQ(port.read_index(), 0u);
}

TEST(MidiBytePort, TheRingIsTheInBufferAndClearEmptiesIt) {
    MidiBytePort port(PATCH_EDITOR_RING);
    port.port_start();
    for (std::uint8_t b : {0xF0, 0x43, 0xF7}) port.on_midi_byte(b);
    EXPECT_EQ(port.read_byte(), 0xF0);
    // Reading only moves the index: the byte stays in the buffer until clear zeroes it or a later
    // one overwrites it.
    EXPECT_EQ(port.byte_at(0), 0xF0);
    EXPECT_EQ(port.byte_at(2), 0xF7);
    EXPECT_EQ(port.read_index(), 1u);
    EXPECT_EQ(port.write_index(), 3u);
    port.clear();
    EXPECT_EQ(port.byte_at(0), 0);
    EXPECT_EQ(port.read_byte(), -1);
}

TEST(MidiBytePort, ATapSeesEveryStoredByte) {
    struct Tap : ByteTap {
        Bytes seen;
        void on_stored_byte(std::uint8_t b) override { seen.push_back(b); }
    } tap;
    MidiBytePort port(PATCH_EDITOR_RING);
    port.set_tap(&tap);
    port.port_start();
    for (std::uint8_t b : {0xF0, 0xFE, 0x01, 0xF7}) port.on_midi_byte(b);
    EXPECT_EQ(tap.seen, (Bytes{0xF0, 0x01, 0xF7}));
}

TEST(MidiBytePort, TheBlockingReadSleepsUntilAByteOrTheTimeout) {
    MidiBytePort port(FM_EDITOR_RING);
    port.port_start();
    EXPECT_EQ(port.read_byte_wait(std::chrono::milliseconds(20)), -1);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        port.on_midi_byte(0x42);
    });
    // The five seconds are only a ceiling; the byte should wake the reader after about 30 ms.
    EXPECT_EQ(port.read_byte_wait(std::chrono::seconds(5)), 0x42);
    writer.join();
}

TEST(MidiBytePort, OutputIsRawAndAFailureIsReportedOnce) {
    // The port owns the device; the plain pointer is kept to look into it and is good only while
    // the port lives.
    auto* device = new RecordingDevice;
    MidiBytePort port(FM_EDITOR_RING, std::unique_ptr<platform::midi::MidiDevice>(device));
    port.port_start();
    port.out_byte(0x90);
    port.out_byte(60);
    port.out_byte(0x90);  // no running status here: every byte as given
    const Bytes dump = {0xF0, 1, 2, 0xF7};
    port.out_bytes(dump.data(), dump.size());
    EXPECT_EQ(device->wire(), (Bytes{0x90, 60, 0x90, 0xF0, 1, 2, 0xF7}));
    // Three single bytes and one dump: out_bytes passes its whole block on in one write.
    EXPECT_EQ(device->units.size(), 4u);
    device->fail_writes = true;
    port.out_byte(1);
    EXPECT_TRUE(port.take_output_failure());
    EXPECT_FALSE(port.take_output_failure());
    EXPECT_TRUE(port.output_failed());
}

}  // namespace
}  // namespace shared::midi
