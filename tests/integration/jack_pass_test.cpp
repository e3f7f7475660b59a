// A pass on the real timer thread through the MIDI port over JACK (a private
// dummy server): the peer receives whole messages with their frame times,
// and what it plays comes back out through thru.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <mutex>

#include "../support/jack_server.h"
#include "schedule.h"

namespace kolm_integration {
namespace {

using namespace std::chrono_literals;

// A JACK client whose "in" keeps every event with its frame time and whose
// "out" sends what the test queues.
class JackPeer {
public:
    struct Event {
        Bytes bytes;
        jack_nframes_t frame;
    };

    bool open() {
        jack_status_t status{};
        client_ = jack_client_open("kolm-integration-peer", JackNoStartServer, &status);
        if (!client_) return false;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &JackPeer::process_entry, this);
        if (!in_ || !out_ || jack_activate(client_) != 0) return false;
        return jack_connect(client_, "KOLM:midi_out", jack_port_name(in_)) == 0 &&
               jack_connect(client_, jack_port_name(out_), "KOLM:midi_in") == 0;
    }
    ~JackPeer() {
        if (client_) jack_client_close(client_);
    }
    double rate() const { return jack_get_sample_rate(client_); }

    void send(const Bytes& message) {
        std::lock_guard lock(mutex_);
        to_send_.push_back(message);
    }
    // Everything received once nothing more has come for a moment.
    std::vector<Event> settle(std::chrono::milliseconds quiet = 80ms) {
        std::size_t seen = SIZE_MAX;
        for (;;) {
            std::this_thread::sleep_for(quiet);
            std::lock_guard lock(mutex_);
            if (received_.size() == seen) return received_;
            seen = received_.size();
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
        std::lock_guard lock(mutex_);  // a test peer may lock on JACK's thread
        const jack_nframes_t start = jack_last_frame_time(client_);
        void* in = jack_port_get_buffer(in_, frames);
        for (jack_nframes_t i = 0, n = jack_midi_get_event_count(in); i < n; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, in, i) == 0)
                received_.push_back({Bytes(ev.buffer, ev.buffer + ev.size), start + ev.time});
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
    std::vector<Event> received_;
    std::vector<Bytes> to_send_;
};

class JackPass : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server.start(why)) GTEST_SKIP() << why;
        std::string error;
        auto device = platform::midi::open_midi_device("jack", error);
        ASSERT_TRUE(device) << error;
        rig = std::make_unique<Rig>(std::move(device));
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(peer.open());
    }
    void TearDown() override {
        rig.reset();
    }

    kolm_test::JackServer server;  // first in, last out
    JackPeer peer;
    std::unique_ptr<Rig> rig;
};

std::string messages_text(const std::vector<Bytes>& messages) {
    std::string s;
    for (const auto& m : messages) s += "[" + hex(m) + "]";
    return s;
}

TEST_F(JackPass, SongPlaysItsScheduleAsWholeMessages) {
    build_schedule_song(rig->song);
    rig->rt.settings.synchro = 2;
    rig->run_pass(0, {.tempo = SCHEDULE_TEMPO});
    const auto got = peer.settle();
    const auto due = schedule_song_output();

    std::vector<Bytes> expected{{0xFA}};
    for (const Due& d : due) expected.insert(expected.end(), d.messages.begin(), d.messages.end());
    expected.push_back({0xFC});
    std::vector<Bytes> received;
    for (const auto& e : got) received.push_back(e.bytes);
    ASSERT_EQ(messages_text(received), messages_text(expected));

    // The first message of each tick, on JACK's frame clock.
    std::vector<double> times;
    std::size_t at = 1;
    for (const Due& d : due) {
        times.push_back(1000.0 * static_cast<double>(got[at].frame - got[1].frame) / peer.rate());
        at += d.messages.size();
    }
    expect_spacing(due, times);
}

TEST_F(JackPass, PlayedNotesComeBackOnTheRecordTrack) {
    fill_track(rig->song, 0, 1, 12, {});
    rig->song.slots[0].key_transpose = -12;
    rig->rt.set_record_track(0);
    peer.send({0x90, 60, 100});
    peer.send({0x80, 60, 0});
    const auto got = peer.settle();
    std::vector<Bytes> received;
    for (const auto& e : got) received.push_back(e.bytes);
    EXPECT_EQ(messages_text(received), "[9B 30 64][8B 30 00]");
}

}  // namespace
}  // namespace kolm_integration
