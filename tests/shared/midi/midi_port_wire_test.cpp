// The port over a real byte stream: a pseudo-terminal as raw:PATH. What the
// engine hands to out_message() reaches the wire with running status; what
// arrives on the wire reaches the ring through the device's reader thread,
// stamped, and survives a restart of the port.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/pty_pair.h"
#include "shared/midi/midi_port.h"

namespace shared::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Polls the ring until `want` entries came or two seconds passed.
std::vector<RingEntry> take(MidiPort& port, std::size_t want) {
    std::vector<RingEntry> got;
    RingEntry e;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < want && std::chrono::steady_clock::now() < until) {
        if (port.read(e)) got.push_back(e);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

TEST(MidiPortWire, RunningStatusOnTheWireAndStampedInputThroughARestart) {
    kolm_test::PtyPair pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    pty.make_raw();
    std::string error;
    auto device = platform::midi::open_midi_device("raw:" + pty.path(), error);
    ASSERT_NE(device, nullptr) << error;
    MidiPort port(std::move(device));
    std::atomic<std::int32_t> beat{5};
    port.set_stamp_source([&] { return Stamp{beat.load(), 17}; });
    ASSERT_TRUE(port.port_start());

    port.out_message(0x90, 60, 100);
    port.out_message(0x90, 60, 0);
    port.out_message(0xC1, 7, NO_DATA2);
    port.out_message(0x90, 62, 90);
    EXPECT_EQ(pty.read_bytes(10), (Bytes{0x90, 60, 100, 60, 0, 0xC1, 7, 0x90, 62, 90}));

    const Bytes in = {0x90, 0xFE, 64, 0xFE, 127};
    ASSERT_EQ(write(pty.fd(), in.data(), in.size()), static_cast<ssize_t>(in.size()));
    auto got = take(port, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].byte, 0x90);
    EXPECT_EQ(got[1].byte, 64);
    EXPECT_EQ(got[2].byte, 127);
    EXPECT_EQ(got[2].beat, 5);
    EXPECT_EQ(got[2].tick, 17);

    port.port_stop();
    beat = 6;
    ASSERT_TRUE(port.port_start());  // the same device, its connection kept
    const std::uint8_t more = 0x42;
    ASSERT_EQ(write(pty.fd(), &more, 1), 1);
    got = take(port, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].byte, 0x42);
    EXPECT_EQ(got[0].beat, 6);
    port.port_stop();
}

}  // namespace
}  // namespace shared::midi
