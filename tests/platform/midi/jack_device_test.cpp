/*
 * Drives a device opened from the spec "jack" against a JACK server and a second client, covering
 * port names, connection state, output framing, input and the loss of the server. The fixture
 * starts the server, opens the device and then connects the peer, in that order, since each step
 * needs the one before. Output goes from write through the device to the peer, which hands it back
 * as one byte vector per event; input goes from the peer to a RecordingSink. Where no server can
 * be started the tests are skipped.
 */
#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/jack_peer.h"
#include "support/jack_server.h"
#include "platform/midi/midi_device.h"
#include "recording_sink.h"

namespace platform::midi {
namespace {

using kolm_test::Bytes;
using kolm_test::RecordingSink;
using Messages = std::vector<Bytes>;

class JackDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The skip returns from SetUp with device_ still empty; gtest then leaves out the test
        // body but still runs TearDown, where resetting an empty pointer does nothing.
        if (!server_.start(why)) GTEST_SKIP() << why;
        std::string error;
        device_ = open_midi_device("jack", error);
        ASSERT_TRUE(device_) << error;
        ASSERT_TRUE(peer_.open("kolm-peer"));
        ASSERT_TRUE(peer_.connect_to_kolm());
    }
    void TearDown() override { device_.reset(); }

    bool write(const Bytes& bytes) { return device_->write(bytes.data(), bytes.size()); }

    kolm_test::JackServer server_;  // first in, last out
    kolm_test::JackPeer peer_;
    std::unique_ptr<MidiDevice> device_;
};

TEST_F(JackDeviceTest, PortsAreNamedAndDefaultIsJackWithoutAlsa) {
    EXPECT_EQ(device_->backend(), MidiBackend::jack);
    EXPECT_EQ(device_->describe(), "jack KOLM:midi_in KOLM:midi_out");
    // The default is checked only where the ALSA sequencer node is absent; on other machines this
    // test says nothing about it.
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_EQ(default_midi_spec(), "jack");
    }
}

// What the built-in synthesizer's auto mode goes by.
TEST_F(JackDeviceTest, KnowsWhetherItsOutputIsConnected) {
    EXPECT_TRUE(device_->output_connected());
    ASSERT_TRUE(peer_.disconnect_from_kolm());
    EXPECT_FALSE(device_->output_connected());
    ASSERT_TRUE(peer_.connect_to_kolm());
    EXPECT_TRUE(device_->output_connected());
}

TEST_F(JackDeviceTest, ByteStreamArrivesAsWholeMessages) {
    ASSERT_TRUE(write({0x90, 0x40, 0x7F}));
    ASSERT_TRUE(write({0x41, 0x7F}));                // running status, as the port sends it
    ASSERT_TRUE(write({0xC3, 0x05, 0x92, 0x3C}));    // a message split across writes ...
    ASSERT_TRUE(write({0xF8, 0x64}));                // ... with a clock byte inside it
    ASSERT_TRUE(write({0xF0, 0x41, 0x10, 0x42}));    // a dump in two parts
    ASSERT_TRUE(write({0x12, 0xF7}));
    // 41 7F gets the remembered status 90 in front. The clock byte F8 overtakes the unfinished 92
    // 3C, so it stands before the message it interrupted.
    const Messages expected{{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x7F}, {0xC3, 0x05}, {0xF8},
                            {0x92, 0x3C, 0x64}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}};
    // The peer waits for a number of bytes, not of messages: 3 + 3 + 2 + 1 + 3 + 6 = 18 here.
    std::size_t total = 0;
    for (const auto& m : expected) total += m.size();
    EXPECT_EQ(peer_.wait_for_bytes(total), expected);
}

TEST_F(JackDeviceTest, DumpLongerThanAPeriodArrivesComplete) {
    Bytes dump{0xF0, 0x43, 0x00};
    // The remainder keeps each data byte within 0 to 127; 128 or more would be a status byte
    // inside the dump.
    for (int i = 0; i < 40000; ++i) dump.push_back(static_cast<std::uint8_t>(i % 128));
    dump.push_back(0xF7);
    ASSERT_TRUE(write(dump));
    ASSERT_TRUE(write({0xB0, 0x7B, 0x00}));  // and the next message still comes after it
    const Messages got = peer_.wait_for_bytes(dump.size() + 3);
    // The dump may arrive as several events, so the pieces are joined and only the bytes and their
    // order are compared.
    Bytes joined;
    std::string sizes;
    for (const auto& m : got) {
        joined.insert(joined.end(), m.begin(), m.end());
        sizes += std::to_string(m.size()) + " ";
    }
    SCOPED_TRACE("event sizes: " + sizes);
    Bytes expected = dump;
    expected.insert(expected.end(), {0xB0, 0x7B, 0x00});
    EXPECT_EQ(joined, expected);
    ASSERT_FALSE(got.empty());
    // The message after the dump has to be an event of its own, not the tail of the dump's last
    // piece.
    EXPECT_EQ(got.back(), (Bytes{0xB0, 0x7B, 0x00}));
}

TEST_F(JackDeviceTest, InputReachesTheSinkInOrderAcrossRestarts) {
    RecordingSink sink;
    ASSERT_TRUE(device_->start_input(sink));
    peer_.send({{0x90, 0x40, 0x7F}, {0xFE}, {0xF0, 0x7E, 0x00, 0xF7}, {0x80, 0x40, 0x00}});
    const Bytes first{0x90, 0x40, 0x7F, 0xFE, 0xF0, 0x7E, 0x00, 0xF7, 0x80, 0x40, 0x00};
    EXPECT_EQ(sink.wait_for(first.size()), first);

    // Overflow recovery restarts input; the connections stay.
    device_->stop_input();
    // Cleared while input is stopped, so bytes from the first run cannot satisfy the next wait.
    sink.clear();
    ASSERT_TRUE(device_->start_input(sink));
    peer_.send({{0xB0, 0x01, 0x40}});
    EXPECT_EQ(sink.wait_for(3), (Bytes{0xB0, 0x01, 0x40}));
    device_->stop_input();
    peer_.send({{0xB0, 0x01, 0x41}});
    // There is nothing to wait for when no byte should come, so a stray one is given 50 ms to show
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sink.bytes().size(), 3u) << "input delivered after stop_input";
}

TEST_F(JackDeviceTest, LostServerFailsWritesOnce) {
    server_.stop();
    const Bytes note{0x90, 0x40, 0x7F};
    bool refused = false;
    // Some writes may still succeed before the loss is noticed, so they are repeated until one is
    // refused or 5 seconds have passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        refused = !write(note);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(refused) << "writes still succeed with the server gone";
    EXPECT_NE(device_->take_failure().find("JACK server"), std::string::npos);
    EXPECT_EQ(device_->take_failure(), "");
    EXPECT_FALSE(write(note));
}

}  // namespace
}  // namespace platform::midi
