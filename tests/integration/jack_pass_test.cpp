// A pass on the real timer thread through the MIDI port over JACK (a private
// dummy server): the peer receives whole messages with their frame times,
// and what it plays comes back out through thru.
#include <jack/jack.h>

#include <gtest/gtest.h>

#include "support/jack_peer.h"
#include "support/jack_server.h"
#include "schedule.h"

namespace kolm_integration {
namespace {

using namespace std::chrono_literals;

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
        ASSERT_TRUE(peer.open("kolm-integration-peer"));
        ASSERT_TRUE(peer.connect_to_kolm());
    }
    void TearDown() override {
        rig.reset();
    }

    kolm_test::JackServer server;  // first in, last out
    kolm_test::JackPeer peer;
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
    peer.send({{0x90, 60, 100}});
    peer.send({{0x80, 60, 0}});
    const auto got = peer.settle();
    std::vector<Bytes> received;
    for (const auto& e : got) received.push_back(e.bytes);
    EXPECT_EQ(messages_text(received), "[9B 30 64][8B 30 00]");
}

}  // namespace
}  // namespace kolm_integration
