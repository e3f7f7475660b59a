// kolfm with its MIDI on JACK (a private dummy server): a note from a JACK
// client plays on the test channel, and with thru on it comes back on the thru
// channel.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "support/jack_peer.h"
#include "support/jack_server.h"
#include "support/tmux_server.h"
#include "kol_run.h"

namespace kolm_e2e {
namespace {

TEST(KolfmJack, ANoteFromJackPlaysAndComesBackThru) {
    kolm_test::JackServer server;
    std::string why;
    if (!server.start(why)) GTEST_SKIP() << why;
    Scratch dir;
    // F9 twice: thru on channel 2. The script waits while the test plays.
    dir.write("keys.txt", "F9 F9 @wait 4000 aX aX\n");
    RunSpec spec;
    spec.program = KOLM_BIN_DIR "/kolfm";
    spec.cwd = dir.dir().string();
    spec.env = {"KOLMTERM=none", "KOLMKEYS=keys.txt", "KOLMMIDI=jack", "KOLMAUDIO=none", "KOLMOPL=log:opl.log",
                "JACK_DEFAULT_SERVER=" + server.name(), "HOME=" + dir.dir().string()};
    RunResult result;
    std::thread program([&] { result = run(spec); });

    kolm_test::JackPeer peer;
    const bool connected = peer.open("keyboard") && kolm_test::wait_until([&] { return peer.connect_to_kolm(); }, 4000,
                                                                          std::chrono::milliseconds(100));
    std::vector<kolm_test::JackPeer::Message> echoed;
    if (connected) {
        peer.send({{0x90, 0x40, 0x70}});
        echoed = peer.wait_for_bytes(3);
        peer.send({{0x80, 0x40, 0x00}});
        peer.wait_for_bytes(6);
    }
    program.join();
    ASSERT_TRUE(connected) << "no KOLM client to connect to\n" << result.out;
    ASSERT_FALSE(result.timed_out) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    ASSERT_FALSE(echoed.empty());
    EXPECT_EQ(echoed[0], (kolm_test::JackPeer::Message{0x91, 0x40, 0x70}));
    // Note 64 (block 4, F-number 434) keyed on once, on a melodic voice.
    std::istringstream log(dir.read("opl.log"));
    long long us;
    std::string reg, value;
    int key_ons = 0;
    while (log >> us >> reg >> value)
        if (reg.size() == 2 && reg[0] == 'B' && reg[1] <= '8' && value == "31") ++key_ons;
    EXPECT_EQ(key_ons, 1) << dir.read("opl.log");
}

}  // namespace
}  // namespace kolm_e2e
