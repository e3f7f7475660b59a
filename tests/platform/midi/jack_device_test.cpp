#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "../../support/jack_server.h"
#include "platform/midi/midi_device.h"
#include "recording_sink.h"

namespace platform::midi {
namespace {

using kolm_test::Bytes;
using kolm_test::RecordingSink;
using Messages = std::vector<Bytes>;

// The other end: a JACK client whose "in" records every event it receives and
// whose "out" sends the events a test queues, one per event.
class JackPeer {
public:
    bool open() {
        jack_status_t status{};
        client_ = jack_client_open("kolm-peer", JackNoStartServer, &status);
        if (!client_) return false;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &JackPeer::process_entry, this);
        return in_ && out_ && jack_activate(client_) == 0;
    }
    ~JackPeer() {
        if (client_) jack_client_close(client_);
    }

    bool connect_to_kolm() {
        return jack_connect(client_, "KOLM:midi_out", jack_port_name(in_)) == 0 &&
               jack_connect(client_, jack_port_name(out_), "KOLM:midi_in") == 0;
    }

    void send(Messages messages) {
        std::lock_guard lock(mutex_);
        for (auto& m : messages) to_send_.push_back(std::move(m));
    }

    // Waits until the received events hold at least `bytes` bytes in all.
    Messages wait_for_bytes(std::size_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                std::size_t total = 0;
                for (const auto& m : received_) total += m.size();
                if (total >= bytes || std::chrono::steady_clock::now() > deadline) return received_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

private:
    static int process_entry(jack_nframes_t frames, void* self) {
        static_cast<JackPeer*>(self)->process(frames);
        return 0;
    }
    void process(jack_nframes_t frames) {
        std::lock_guard lock(mutex_);  // a test peer: a lock on JACK's thread is fine here
        void* in = jack_port_get_buffer(in_, frames);
        for (jack_nframes_t i = 0, n = jack_midi_get_event_count(in); i < n; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, in, i) == 0) received_.emplace_back(ev.buffer, ev.buffer + ev.size);
        }
        void* out = jack_port_get_buffer(out_, frames);
        jack_midi_clear_buffer(out);
        for (const auto& m : to_send_) jack_midi_event_write(out, 0, m.data(), m.size());
        to_send_.clear();
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::mutex mutex_;
    Messages received_;
    Messages to_send_;
};

class JackDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server_.start(why)) GTEST_SKIP() << why;
        std::string error;
        device_ = open_midi_device("jack", error);
        ASSERT_TRUE(device_) << error;
        ASSERT_TRUE(peer_.open());
        ASSERT_TRUE(peer_.connect_to_kolm());
    }
    void TearDown() override { device_.reset(); }

    bool write(const Bytes& bytes) { return device_->write(bytes.data(), bytes.size()); }

    kolm_test::JackServer server_;  // first in, last out
    JackPeer peer_;
    std::unique_ptr<MidiDevice> device_;
};

TEST_F(JackDeviceTest, PortsAreNamedAndDefaultIsJackWithoutAlsa) {
    EXPECT_EQ(device_->backend(), MidiBackend::jack);
    EXPECT_EQ(device_->describe(), "jack KOLM:midi_in KOLM:midi_out");
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_EQ(default_midi_spec(), "jack");
    }
}

TEST_F(JackDeviceTest, ByteStreamArrivesAsWholeMessages) {
    ASSERT_TRUE(write({0x90, 0x40, 0x7F}));
    ASSERT_TRUE(write({0x41, 0x7F}));                // running status, as the port sends it
    ASSERT_TRUE(write({0xC3, 0x05, 0x92, 0x3C}));    // a message split across writes ...
    ASSERT_TRUE(write({0xF8, 0x64}));                // ... with a clock byte inside it
    ASSERT_TRUE(write({0xF0, 0x41, 0x10, 0x42}));    // a dump in two parts
    ASSERT_TRUE(write({0x12, 0xF7}));
    const Messages expected{{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x7F}, {0xC3, 0x05}, {0xF8},
                            {0x92, 0x3C, 0x64}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}};
    std::size_t total = 0;
    for (const auto& m : expected) total += m.size();
    EXPECT_EQ(peer_.wait_for_bytes(total), expected);
}

TEST_F(JackDeviceTest, DumpLongerThanAPeriodArrivesComplete) {
    Bytes dump{0xF0, 0x43, 0x00};
    for (int i = 0; i < 40000; ++i) dump.push_back(static_cast<std::uint8_t>(i % 128));
    dump.push_back(0xF7);
    ASSERT_TRUE(write(dump));
    ASSERT_TRUE(write({0xB0, 0x7B, 0x00}));  // and the next message still comes after it
    const Messages got = peer_.wait_for_bytes(dump.size() + 3);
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
    sink.clear();
    ASSERT_TRUE(device_->start_input(sink));
    peer_.send({{0xB0, 0x01, 0x40}});
    EXPECT_EQ(sink.wait_for(3), (Bytes{0xB0, 0x01, 0x40}));
    device_->stop_input();
    peer_.send({{0xB0, 0x01, 0x41}});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sink.bytes().size(), 3u) << "input delivered after stop_input";
}

TEST_F(JackDeviceTest, LostServerFailsWritesOnce) {
    server_.stop();
    const Bytes note{0x90, 0x40, 0x7F};
    bool refused = false;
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
