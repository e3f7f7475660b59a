// kol with real devices: a pseudo-terminal as its MIDI cable and a WAV file
// as its sound card. An autostarted pass plays the MIDI track onto the cable
// (the exact wire bytes, on time) and the FM track into the file. Without
// sound the speaker metronome rings the terminal bell.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/pty_peer.h"
#include "support/audio_analysis.h"
#include "support/wav_file.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using kolm_integration::Bytes;
using kolm_integration::PtyPeer;

void set_env(RunSpec& spec, const std::string& name, const std::string& value) {
    for (auto& e : spec.env)
        if (e.rfind(name + "=", 0) == 0) e = name + "=" + value;
}

using kolm_test::read_wav_left;

TEST(KolDevices, AutostartPlaysTheCableAndTheSoundCard) {
    Scratch dir;
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    TestTrack fm{"fm", 17, 3, {{1, 0, 0x90, 69, 127}, {1, 150, 0x80, 69, 64}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 3), fm}));
    RunSpec spec = kol_spec(dir, "", {"-s", "-q", "song"});
    set_env(spec, "KOLMMIDI", peer.spec());
    set_env(spec, "KOLMAUDIO", "wav:out.wav");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    // The three beats of the MIDI track as one run of wire bytes: each
    // note-off and the next note-on carry their own status bytes.
    const auto arrived = peer.settle();
    const Bytes wire = PtyPeer::bytes_of(arrived);
    const Bytes notes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x40, 0x90, 0x3C, 0x64, 0x80, 0x3C, 0x40,
                      0x90, 0x3C, 0x64, 0x80, 0x3C, 0x40};
    const auto at = std::search(wire.begin(), wire.end(), notes.begin(), notes.end());
    ASSERT_NE(at, wire.end()) << kolm_integration::hex(wire);
    const auto first = static_cast<std::size_t>(at - wire.begin());
    const double beat_ms = 60000.0 / 239;
    for (int b = 1; b < 3; ++b) {
        const double ms = std::chrono::duration<double, std::milli>(arrived[first + 6 * b].at -
                                                                    arrived[first + 6 * (b - 1)].at)
                              .count();
        EXPECT_NEAR(ms, beat_ms, 25.0) << "beat " << b;
    }

    // The FM track's A4 is in the file one beat after the sound starts.
    namespace a = platform::audio::testing;
    const auto x = read_wav_left((dir / "out.wav").string());
    ASSERT_FALSE(x.empty()) << "no WAV written";
    std::size_t start = 0;
    while (start + 240 < x.size() && std::abs(x[start]) < 500) ++start;
    ASSERT_LT(start + a::frame_at_ms(300), x.size()) << "the FM note was not heard";
    const std::vector<double> window(x.begin() + start + a::frame_at_ms(40), x.begin() + start + a::frame_at_ms(290));
    EXPECT_NEAR(a::pitch_hz(window), 440.0, 9.0);
}

// Notes played into the cable while kol waits for keys come back out on the
// current track's channel.
TEST(KolDevices, ThruEchoesTheCableOnTheCurrentTrack) {
    Scratch dir;
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 5, 60, 1)}));
    RunSpec spec = kol_spec(dir, "@wait 1500 aX y\n", {"song"});
    set_env(spec, "KOLMMIDI", peer.spec());
    std::atomic<bool> echoed{false};
    std::thread keyboard([&] {
        // kol opens the cable when it is up: play until it answers.
        for (int i = 0; i < 40 && !echoed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            peer.send({0x90, 0x3C, 0x64, 0x80, 0x3C, 0x40});
            const std::string wire = kolm_integration::hex(PtyPeer::bytes_of(peer.arrivals()));
            echoed = wire.find("94 3C 64 84 3C 40") != std::string::npos;
        }
    });
    const RunResult r = run(spec);
    keyboard.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(echoed) << kolm_integration::hex(PtyPeer::bytes_of(peer.arrivals()));
}

// Alt+E steps SYNCHRO. At 4 the pass waits for the START that comes down the
// cable and ends at its STOP (in beat 5); three more steps make it 2, and the
// next pass, from the Global view's cell at beat 4, sends CONTINUE and, at its
// end, STOP.
TEST(KolDevices, SynchroFollowsAndLeadsOverTheCable) {
    Scratch dir;
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 8)}));
    RunSpec spec = kol_spec(dir, "aE aE aE aE \" \" @idle aE aE aE \" \" @idle aX y\n", {"song"});
    set_env(spec, "KOLMMIDI", peer.spec());
    std::thread leader([&] {
        // Once kol is up (its first bytes), it is soon waiting for START.
        for (int i = 0; i < 200 && peer.arrivals().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        peer.send({0xFA});
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));  // the count-down and about five beats
        peer.send({0xFC});
    });
    const RunResult r = run(spec);
    leader.join();
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    const Bytes wire = PtyPeer::bytes_of(peer.arrivals());
    const std::string text = kolm_integration::hex(wire);
    auto count = [&](std::size_t from, std::size_t to, std::uint8_t b) {
        return std::count(wire.begin() + static_cast<long>(from), wire.begin() + static_cast<long>(to), b);
    };
    const auto cont = std::find(wire.begin(), wire.end(), std::uint8_t{0xFB});
    ASSERT_NE(cont, wire.end()) << "no CONTINUE: " << text;
    const auto at = static_cast<std::size_t>(cont - wire.begin());
    EXPECT_EQ(count(0, wire.size(), 0xFA), 0) << "a follower sent START: " << text;
    EXPECT_EQ(count(0, at, 0xFC), 0) << "a follower sent STOP: " << text;
    const auto ons_before = count(0, at, 0x90), ons_after = count(at, wire.size(), 0x90);
    EXPECT_GE(ons_before, 4) << "the followed pass stopped early: " << text;
    EXPECT_LE(ons_before, 7) << "the STOP did not end the pass: " << text;
    EXPECT_GE(ons_after, 2) << text;
    EXPECT_EQ(count(at, wire.size(), 0xFC), 1) << "the leading pass's STOP: " << text;
}

// No sound and no card: the metronome falls back to the speaker, and with
// nothing to sound it the terminal bell rings once per click, the four beats
// of the play count-down and the song's three. -x leaves the card alone but
// not the PC's own speaker. Sound going out keeps the clicks in the sound.
TEST(KolDevices, WithoutSoundTheSpeakerMetronomeRingsTheBell) {
    struct Case {
        const char* what;
        const char* midi;
        const char* audio;
        std::vector<std::string> args;
        const char* keys;
        const char* bells;  // exit.bells, empty: none written
    } cases[] = {
        {"no card", "none", "none", {"-s", "-q", "song"}, "", "7\n"},
        {"-x", "log:midi.log", "none", {"-x", "-s", "-q", "song"}, "", "7\n"},
        // The card is present and the metronome off as stored: F3 gives the speaker.
        {"sound to a file", "none", "wav:out.wav", {"song"}, "F3 \" \" @idle aX y\n", ""},
    };
    for (const Case& c : cases) {
        Scratch dir(std::string("-") + c.audio);
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 200, {one_note_per_beat("keys", 1, 60, 3)}));
        RunSpec spec = kol_spec(dir, c.keys, c.args);
        set_env(spec, "KOLMMIDI", c.midi);
        set_env(spec, "KOLMAUDIO", c.audio);
        const RunResult r = run(spec);
        ASSERT_FALSE(r.timed_out) << c.what << r.out;
        EXPECT_EQ(r.status, 0) << c.what << r.out;
        EXPECT_EQ(dir.read("exit.bells"), c.bells) << c.what;
    }
}

}  // namespace
}  // namespace kolm_e2e
