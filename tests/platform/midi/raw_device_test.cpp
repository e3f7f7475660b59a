/*
 * Exercises devices opened from "raw:" specs on pseudo-terminals and a FIFO, whose far end the
 * test holds and can read, feed, neglect or close. Written bytes are compared with what the far
 * end reads, and bytes sent from there with what a RecordingSink collects once input is started. A
 * write that cannot proceed must fail within a bounded time; the failure then sticks, gives its
 * text once and is cleared by start_input. Paths that are no MIDI device must be refused at open
 * with a message that tells why.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/pty_pair.h"
#include "platform/midi/midi_device.h"
#include "recording_sink.h"
#include "support/temp_dir.h"

namespace platform::midi {
namespace {

using kolm_test::Bytes;
using kolm_test::RecordingSink;

using kolm_test::PtyPair;

// Only reports a failed open, since a gtest ASSERT cannot be used in a function that returns a
// value. Callers therefore assert the pointer before they use it.
std::unique_ptr<MidiDevice> open_or_fail(const std::string& spec) {
    std::string error;
    auto device = open_midi_device(spec, error);
    EXPECT_TRUE(device) << spec << ": " << error;
    return device;
}

// Bytes a terminal in cooked mode would change or swallow: CR, LF, Ctrl+C,
// Ctrl+S/Ctrl+Q, Ctrl+D, Ctrl+V, DEL, and MIDI with running status.
const Bytes kTerminalTroubles{0x0D, 0x0A, 0x03, 0x13, 0x11, 0x04, 0x16, 0x7F, 0x90, 0x40, 0x7F, 0x41, 0x00};

TEST(RawDevice, BytesOutArriveExactly) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto device = open_or_fail("raw:" + pty.path());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->backend(), MidiBackend::raw);
    EXPECT_TRUE(device->has_input());
    EXPECT_EQ(device->describe(), "raw " + pty.path());

    const Bytes dump{0xF0, 0x43, 0x10, 0x0A, 0x0D, 0xF7};
    ASSERT_TRUE(device->write(kTerminalTroubles.data(), kTerminalTroubles.size()));
    ASSERT_TRUE(device->write(dump.data(), dump.size()));
    // The comparison is byte for byte: the pair 41 00 at the end of the first write must arrive
    // without a status byte added, as this device passes on bytes and not messages.
    Bytes expected = kTerminalTroubles;
    expected.insert(expected.end(), dump.begin(), dump.end());
    EXPECT_EQ(pty.read_bytes(expected.size()), expected);
}

TEST(RawDevice, BytesInReachTheSinkInOrderAcrossRestarts) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto device = open_or_fail("raw:" + pty.path());
    ASSERT_TRUE(device);
    RecordingSink sink;
    ASSERT_TRUE(device->start_input(sink));
    pty.send(kTerminalTroubles);
    EXPECT_EQ(sink.wait_for(kTerminalTroubles.size()), kTerminalTroubles);

    // The port's overflow recovery: stop, start again, input keeps flowing.
    device->stop_input();
    // Emptied between stop and start, so the next wait counts only bytes that came after the
    // restart.
    sink.clear();
    ASSERT_TRUE(device->start_input(sink));
    const Bytes more{0xFE, 0xF8, 0xF0, 0x01, 0xF7};
    pty.send(more);
    EXPECT_EQ(sink.wait_for(more.size()), more);
    device->stop_input();
}

TEST(RawDevice, FloodIsDeliveredWhole) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto device = open_or_fail("raw:" + pty.path());
    ASSERT_TRUE(device);
    RecordingSink sink;
    ASSERT_TRUE(device->start_input(sink));
    Bytes flood;
    // Cut to 8 bits, i * 7 runs through all 256 values before it repeats, because 7 and 256 share
    // no divisor. Neighbouring bytes thus differ, and a lost or swapped one shows.
    for (int i = 0; i < 20000; ++i) flood.push_back(static_cast<std::uint8_t>(i * 7));
    std::size_t sent = 0;
    while (sent < flood.size()) {
        ssize_t n = ::write(pty.fd(), flood.data() + sent, flood.size() - sent);
        // A write may take only part of the rest, or nothing while the buffer is full. The loop
        // goes on from what was taken and sleeps a little to let the reader catch up.
        if (n > 0) sent += static_cast<std::size_t>(n);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sink.wait_for(flood.size()), flood);
}

// Writes until the device refuses; a stuck device must refuse, not hang.
void expect_stuck_write_fails(MidiDevice& device) {
    // With 1024 bytes a chunk, the 4096 rounds offer 4 MB before the test gives up on a refusal.
    const Bytes chunk(1024, 0x42);
    bool refused = false;
    for (int i = 0; i < 4096 && !refused; ++i) {
        // Each write is timed by itself: the device may wait for room, but no single call may take
        // 2 seconds.
        const auto start = std::chrono::steady_clock::now();
        refused = !device.write(chunk.data(), chunk.size());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "write " << i << " hung";
    }
    // An ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(refused) << "4 MB went into a device nobody reads";
    EXPECT_TRUE(device.failed());
    const std::string text = device.take_failure();
    EXPECT_NE(text.find("nobody reading"), std::string::npos) << text;
    EXPECT_EQ(device.take_failure(), "") << "reported twice";

    // Sticky: later writes fail at once, without the wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device.write(chunk.data(), 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

TEST(RawDevice, StuckPtyFailsTheWriteInsteadOfHanging) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto device = open_or_fail("raw:" + pty.path());
    ASSERT_TRUE(device);
    expect_stuck_write_fails(*device);

    // The port's restart clears the failure; once the far end drains, bytes flow again.
    RecordingSink sink;
    ASSERT_TRUE(device->start_input(sink));
    EXPECT_FALSE(device->failed());
    std::uint8_t drain[4096];
    // The far end must be non-blocking, or the last read would wait forever. Without this draining
    // the buffer would still be full, and the note below would have no room.
    while (::read(pty.fd(), drain, sizeof drain) > 0) {
    }
    const Bytes note{0x90, 0x3C, 0x40};
    EXPECT_TRUE(device->write(note.data(), note.size()));
    device->stop_input();
}

class RawDeviceFiles : public ::testing::Test {
protected:
    kolm_test::TempDir tmp_{"kolm-midi"};
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(RawDeviceFiles, FifoIsOutputOnlyAndFailsWhenNobodyReads) {
    const auto fifo = dir_ / "midi.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto device = open_or_fail("raw:" + fifo.string());  // no reader yet: must not wait for one
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->has_input());
    RecordingSink sink;
    // Starting input succeeds although there is none to read; the sink must stay empty even after
    // the write below.
    EXPECT_TRUE(device->start_input(sink));

    // Opened after the device, so the device really was opened without a reader. O_NONBLOCK keeps
    // this open from waiting in turn.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Bytes bytes{0xB0, 0x07, 0x64, 0x0A, 0x65};
    ASSERT_TRUE(device->write(bytes.data(), bytes.size()));
    std::uint8_t got[16];
    EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(Bytes(got, got + bytes.size()), bytes);
    // A FIFO is a single stream, so a device that also read from it would take back its own bytes.
    EXPECT_TRUE(sink.bytes().empty()) << "our own output came back as input";

    // The reader stays open but no longer reads, so the FIFO fills up. Closing it first would test
    // a broken pipe instead of a stuck one.
    expect_stuck_write_fails(*device);
    ::close(reader);
}

TEST_F(RawDeviceFiles, OpenErrorsNameThePath) {
    struct Case {
        std::string spec;
        std::string in_error;
    };
    // Four bytes, written and closed before the specs are tried, so the size at the end shows
    // whether opening the file truncated or extended it.
    const auto song = dir_ / "song.kol";
    { std::ofstream(song) << "KOLM"; }
    const Case cases[] = {
        {"raw:" + (dir_ / "absent").string(), "absent"},
        {"raw:" + song.string(), "not a MIDI device"},
        {"raw:" + dir_.string(), "directory"},
        {"raw:", "needs a path"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(open_midi_device(c.spec, error), nullptr) << c.spec;
        EXPECT_NE(error.find(c.in_error), std::string::npos) << c.spec << " gave: " << error;
    }
    EXPECT_EQ(std::filesystem::file_size(song), 4u) << "a refused file was touched";
}

TEST(RawDevice, ClosedFarEndEndsTheReaderWithoutSpinning) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto device = open_or_fail("raw:" + pty.path());
    ASSERT_TRUE(device);
    RecordingSink sink;
    ASSERT_TRUE(device->start_input(sink));
    // From here on a read at the device's end returns at once, with end of file or an error, so a
    // reader that simply tried again would never sleep.
    pty.close_master();

    timespec before{}, after{};
    // Measures the CPU time of the whole process. A reader that has ended adds next to nothing
    // during the 300 ms sleep, while a spinning one would use most of it.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // The nanosecond difference may be negative and the sum is still right: from 1.9 s to 2.1 s
    // gives 1000 - 800 = 200 ms.
    const double cpu_ms = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpu_ms, 100.0) << "the reader spins on a hung-up device";

    const Bytes note{0x90, 0x3C, 0x40};
    EXPECT_FALSE(device->write(note.data(), note.size()));
    EXPECT_FALSE(device->take_failure().empty());
    // Must return even when the reader has already ended by itself.
    device->stop_input();
}

}  // namespace
}  // namespace platform::midi
