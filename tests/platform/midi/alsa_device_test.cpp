/*
 * Tests the ALSA backend on machines with and without a sequencer. The presence of the device node
 * decides which tests run and which skip, so no single machine runs them all. The tests cover
 * failed opens, which must return null with a telling message, and the ports other clients can
 * see.
 */
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/midi/midi_device.h"

namespace platform::midi {
namespace {

bool sequencer_present() { return access("/dev/snd/seq", F_OK) == 0; }

TEST(AlsaDevice, WithoutSequencerOpeningFailsCleanly) {
    if (sequencer_present()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    for (const char* spec : {"alsa", "alsa:20:0", "alsa:Some Synth:0"}) {
        std::string error;
        EXPECT_EQ(open_midi_device(spec, error), nullptr) << spec;
        EXPECT_NE(error.find("ALSA sequencer"), std::string::npos) << spec << " gave: " << error;
    }
    EXPECT_NE(default_midi_spec(), "alsa");
}

TEST(AlsaDevice, ClientAppearsWithBothPorts) {
    if (!sequencer_present()) GTEST_SKIP() << "no /dev/snd/seq here";
    std::string error;
    auto device = open_midi_device("alsa", error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(default_midi_spec(), "alsa");

    snd_seq_t* seq = nullptr;
    // A second, independent connection looks at the system as another program would, while the
    // device stays open.
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    // These structures live on the stack of this function, so they need no matching free.
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    int ports = 0;
    // The queries return the next id above the one stored, so -1 makes the scan begin at the first
    // client, and likewise for ports.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        if (std::string(snd_seq_client_info_get_name(client)) != "KOLM") continue;
        snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) ++ports;
    }
    snd_seq_close(seq);
    EXPECT_EQ(ports, 2) << device->describe();
}

TEST(AlsaDevice, UnknownPeerPortIsAnOpenError) {
    if (!sequencer_present()) GTEST_SKIP() << "no /dev/snd/seq here";
    std::string error;
    EXPECT_EQ(open_midi_device("alsa:no such synth:7", error), nullptr);
    EXPECT_NE(error.find("no such synth"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::midi
