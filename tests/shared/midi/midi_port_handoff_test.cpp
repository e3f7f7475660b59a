// The port's real-time callers never wait for the foreground: the engine's
// output behind a foreground dump, the input thread behind an @midi byte. The
// foreground is slowed down at will here (a gated device write, a gated input
// wake), so a call that waited would show as a call that does not return.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "recording_device.h"
#include "shared/midi/midi_port.h"

namespace shared::midi {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

// Polls `done` for up to five seconds: a liveness check, not a timing one.
template <class F>
bool becomes_true(F done) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One closed gate: the first thread to reach it waits until it is opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool reached = false;
    bool open = false;
    void pass() {
        std::unique_lock lock(m);
        reached = true;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    bool wait_reached() {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 5s, [this] { return reached; });
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

// A device whose write of a sysex dump stops at the gate, as a long dump on a
// slow line does.
class SlowDumpDevice final : public testing::RecordingDevice {
public:
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (count > 0 && bytes[0] == 0xF0) gate.pass();
        return RecordingDevice::write(bytes, count);
    }
    Gate gate;
};

struct Handoff : ::testing::Test {
    SlowDumpDevice* device = new SlowDumpDevice;
    MidiPort port{std::unique_ptr<platform::midi::MidiDevice>(device)};
    const Bytes dump{0xF0, 0x43, 0x10, 0x01, 0xF7};

    void SetUp() override { ASSERT_TRUE(port.port_start()); }

    // Runs `engine` on its own thread while a foreground dump holds the device;
    // true when it returned before the dump was let go.
    template <class F>
    bool engine_during_dump(F engine) {
        std::thread foreground([&] { port.out_bytes(dump.data(), dump.size()); });
        EXPECT_TRUE(device->gate.wait_reached());
        std::atomic<bool> returned{false};
        std::thread timer([&] {
            engine();
            returned = true;
        });
        const bool in_time = becomes_true([&] { return returned.load(); });
        device->gate.release();
        timer.join();
        foreground.join();
        return in_time;
    }
};

TEST_F(Handoff, TheEnginesMessagesWaitOutADumpWithoutWaitingThemselves) {
    port.out_message(0x90, 60, 100);
    ASSERT_TRUE(engine_during_dump([&] {
        port.out_message(0x90, 61, 100);
        port.out_message(0x90, 62, 100);
        port.out_message(0xF8, 0, 0);
        port.out_byte(0xFA);
        port.out_message(0x90, 63, 100);
    })) << "the engine's call waited for the dump";
    // In order after the dump, each whole, the running status as the dump
    // left it (none).
    const std::vector<Bytes> expected = {{0x90, 60, 100}, dump, {0x90, 61, 100}, {62, 100}, {0xF8}, {0xFA}, {0x90, 63, 100}};
    EXPECT_EQ(device->units, expected);
    EXPECT_FALSE(port.output_failed());
}

TEST_F(Handoff, AMessageThatFindsTheQueueFullIsReportedNotLostSilently) {
    constexpr int sent = 6000;  // more than a long dump's worth of waiting room
    ASSERT_TRUE(engine_during_dump([&] {
        for (int i = 0; i < sent; ++i) port.out_message(0x90, static_cast<std::uint8_t>(i & 0x7F), 1);
    }));
    ASSERT_GT(device->units.size(), 1u);
    EXPECT_LT(device->units.size(), static_cast<std::size_t>(sent) + 1) << "some were dropped";
    EXPECT_EQ(device->units[1], (Bytes{0x90, 0, 1})) << "the oldest go out, in order";
    for (std::size_t i = 2; i < device->units.size(); ++i)
        ASSERT_EQ(device->units[i], (Bytes{static_cast<std::uint8_t>((i - 1) & 0x7F), 1})) << i;
    EXPECT_TRUE(port.output_failed());
    EXPECT_TRUE(port.take_output_failure());
    EXPECT_FALSE(port.take_output_failure());

    port.out_message(0x90, 1, 2);  // the port goes on
    EXPECT_EQ(device->units.back(), (Bytes{1, 2}));
}

// The input wake runs on the thread that stores, while it owns the ring: a
// gated wake keeps an @midi byte's owner there as long as the test likes.
struct GatedWake {
    std::atomic<bool> armed{false};
    Gate gate;
    static void wake(void* self) {
        auto* g = static_cast<GatedWake*>(self);
        if (g->armed.exchange(false)) g->gate.pass();
    }
};

TEST_F(Handoff, TheInputThreadNeverWaitsBehindAnInjectedByte) {
    struct Case {
        int device_bytes;
        bool overflows;
    };
    // A ring's worth more than fits in the waiting room: the ring stops rather
    // than show a gap.
    for (const Case c : {Case{100, false}, Case{400, true}}) {
        SCOPED_TRACE(c.device_bytes);
        ASSERT_TRUE(port.port_start());
        GatedWake wake;
        port.set_input_wake(&GatedWake::wake, &wake);
        port.set_stamp_source([] { return Stamp{7, 9}; });
        wake.armed = true;
        std::thread foreground([&] { port.inject(0x42); });
        ASSERT_TRUE(wake.gate.wait_reached());
        std::atomic<bool> returned{false};
        std::thread reader([&] {
            for (int i = 0; i < c.device_bytes; ++i) port.on_midi_byte(static_cast<std::uint8_t>(i & 0x7F));
            returned = true;
        });
        const bool in_time = becomes_true([&] { return returned.load(); });
        wake.gate.release();
        reader.join();
        foreground.join();
        ASSERT_TRUE(in_time) << "the input thread waited for the foreground";

        EXPECT_EQ(port.overflowed(), c.overflows);
        std::vector<RingEntry> got;
        RingEntry e;
        while (port.read(e)) got.push_back(e);
        if (c.overflows) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.device_bytes) + 1);
        EXPECT_EQ(got[0].byte, 0x42);
        for (int i = 0; i < c.device_bytes; ++i) {
            ASSERT_EQ(got[i + 1].byte, i & 0x7F) << i;
            ASSERT_EQ(got[i + 1].beat, 7);
            ASSERT_EQ(got[i + 1].tick, 9);
        }
    }
    port.set_input_wake(nullptr, nullptr);
}

// Each producer stamps its entries with its own number (tick) and count
// (beat), through a per-thread stamp.
thread_local std::int32_t stamp_count = 0;
thread_local std::uint8_t stamp_producer = 0;

// The input thread floods, the foreground injects, the consumer drains and
// restarts after each overflow while both go on: between restarts every entry
// is whole and each producer's entries come in its own order, none missing.
TEST_F(Handoff, InjectedBytesAndAFloodShareTheRingWithoutCorruptingIt) {
    port.set_stamp_source([] { return Stamp{stamp_count, stamp_producer}; });
    ASSERT_TRUE(port.port_start());
    std::atomic<int> running{2};
    auto producer = [&](std::uint8_t id, int count, bool injects) {
        stamp_producer = id;
        for (int i = 0; i < count; ++i) {
            stamp_count = i;
            const auto byte = static_cast<std::uint8_t>(i & 0x7F);
            if (injects) port.inject(byte);
            else port.on_midi_byte(byte);
            // Bursts with pauses the consumer can catch up in, so that both
            // producers' entries are read between the overflows.
            if (i % (injects ? 10 : 1000) == 0) std::this_thread::sleep_for(200us);
        }
        running.fetch_sub(1);
    };
    std::thread reader(producer, std::uint8_t{1}, 100000, false);
    std::thread foreground(producer, std::uint8_t{2}, 3000, true);

    int last[3] = {-1, -1, -1};
    int read[3] = {0, 0, 0};
    int restarts = 0;
    RingEntry e;
    while (running.load() > 0 || port.has_input()) {
        if (port.read(e)) {
            ASSERT_TRUE(e.tick == 1 || e.tick == 2) << "a torn entry";
            const int count = static_cast<std::uint16_t>(e.beat);
            ASSERT_EQ(e.byte, count & 0x7F) << "a torn entry";
            int& prev = last[e.tick];
            if (prev >= 0) {
                ASSERT_EQ(count, (prev + 1) & 0xFFFF) << "producer " << int{e.tick};
            }
            prev = count;
            ++read[e.tick];
        } else if (port.overflowed()) {
            ASSERT_TRUE(port.port_start());
            last[1] = last[2] = -1;
            ++restarts;
        }
    }
    reader.join();
    foreground.join();
    EXPECT_GT(read[1], 0);
    EXPECT_GT(read[2], 0);
    RecordProperty("restarts", restarts);
    RecordProperty("injected_read", read[2]);
}

}  // namespace
}  // namespace shared::midi
