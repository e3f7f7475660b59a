// A pass on the real timer thread through the MIDI port over a pseudo-
// terminal: the exact wire bytes (running status included) at the times the
// schedule gives, MIDI thru from the cable back out, and the START, CONTINUE
// and STOP of synchronisation in both directions.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/pty_peer.h"
#include "schedule.h"

namespace kolm_integration {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<platform::midi::MidiDevice> open_device(const std::string& spec) {
    std::string error;
    auto device = platform::midi::open_midi_device(spec, error);
    EXPECT_TRUE(device) << spec << ": " << error;
    return device;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class RawPass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        rig = std::make_unique<Rig>(open_device(peer.spec()));
        ASSERT_TRUE(rig->started);
        ASSERT_FALSE(rig->port.simulated());
    }
    void TearDown() override { rig.reset(); }

    PtyPeer peer;  // outlives the rig, which holds the near end
    std::unique_ptr<Rig> rig;
};

TEST_F(RawPass, SongPlaysItsScheduleOnTheWire) {
    build_schedule_song(rig->song);
    const auto result = rig->run_pass(0, {.tempo = SCHEDULE_TEMPO});
    const auto arrived = peer.settle();
    const auto due = schedule_song_output();

    Bytes expected;
    for (const Due& d : due) expected.insert(expected.end(), d.wire.begin(), d.wire.end());
    ASSERT_EQ(hex(PtyPeer::bytes_of(arrived)), hex(expected));
    EXPECT_EQ(rig->song.state.current_tempo.load(), SCHEDULE_FAST_TEMPO);

    // Each tick's bytes leave in one write; its first byte's arrival is its time.
    std::vector<double> times;
    std::size_t at = 0;
    for (const Due& d : due) {
        times.push_back(ms_between(result.play, arrived[at].at));
        at += d.wire.size();
    }
    expect_spacing(due, times);
    // The first tick comes one tick after the engine's set-up, not seconds later.
    EXPECT_LT(times.front(), 100.0);
}

// A short song: notes at 0:0 and 2:0, each 10 ticks long.
void build_short_song(seq::song::Song& song, int beats = 3) {
    fill_track(song, 0, beats, 1, {{0, 0, 0x90, 60, 100}, {0, 10, 0x80, 60, 64}, {2, 0, 0x90, 67, 100},
                                  {2, 10, 0x80, 67, 64}});
}

TEST_F(RawPass, SynchroSendsStartContinueAndStop) {
    build_short_song(rig->song);
    struct Case {
        int synchro;
        int start_beat;
        std::string wire;
    };
    const Case cases[] = {
        {0, 2, "90 43 64 80 43 40"},
        {1, 0, "FA 90 3C 64 80 3C 40 90 43 64 80 43 40"},
        {1, 2, "FB 90 43 64 80 43 40"},
        {2, 0, "FA 90 3C 64 80 3C 40 90 43 64 80 43 40 FC"},
        {2, 2, "FB 90 43 64 80 43 40 FC"},
    };
    for (const Case& c : cases) {
        rig->rt.settings.synchro = static_cast<std::uint8_t>(c.synchro);
        peer.clear();
        rig->run_pass(c.start_beat, {.tempo = 239});
        EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle())), c.wire)
            << "SYNCHRO " << c.synchro << " from beat " << c.start_beat;
    }
}

TEST_F(RawPass, ExternalStartStartsThePassAndStopEndsIt) {
    build_short_song(rig->song, 16);
    auto& rt = rig->rt;

    // SYNCHRO 3: the pass waits for the START that comes down the cable.
    rt.settings.synchro = 3;
    Clock::time_point sent;
    std::thread sender([&] {
        std::this_thread::sleep_for(150ms);
        sent = Clock::now();
        peer.send({0xFA});
    });
    auto r = rig->run_pass(14, {.tempo = 239});
    sender.join();
    EXPECT_TRUE(r.external_start);
    EXPECT_GE(r.play, sent) << "the pass began before the START arrived";
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle())), "") << "a follower sends no sync bytes";

    // SYNCHRO 4: a STOP received ends the pass long before its end.
    rt.settings.synchro = 4;
    peer.clear();
    std::thread follower([&] {
        std::this_thread::sleep_for(100ms);
        peer.send({0xFB});
        std::this_thread::sleep_for(400ms);
        peer.send({0xFC});
    });
    r = rig->run_pass(0, {.tempo = 239});
    follower.join();
    EXPECT_TRUE(r.external_start);
    EXPECT_TRUE(r.external_stop);
    EXPECT_LT(r.stop.beat, 8) << "the 16-beat song ran on after the STOP";
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle())).substr(0, 8), "90 3C 64");
}

TEST_F(RawPass, ThruEchoesOnTheRecordTracksChannelWithItsTranspositions) {
    fill_track(rig->song, 3, 1, 5, {});
    rig->song.slots[3].key_transpose = 2;
    rig->song.slots[3].velocity_transpose = -10;
    rig->rt.set_record_track(3);

    // Running status coming in, channel 1 in, channel 5 out.
    peer.send({0x90, 60, 100, 64, 100});
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.wait_for(5))), "94 3E 5A 42 5A");
    peer.clear();
    peer.send({0x80, 60, 64, 0x90, 64, 0});
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.wait_for(5))), "84 3E 36 42 00");

    // During a pass too, between the song's own bytes.
    build_short_song(rig->song, 16);
    peer.clear();
    std::thread player([&] {
        std::this_thread::sleep_for(100ms);
        peer.send({0x91, 50, 90});
    });
    rig->run_pass(0, {.tempo = 239, .stop_at = 4 * 192});
    player.join();
    const std::string wire = hex(PtyPeer::bytes_of(peer.settle()));
    EXPECT_NE(wire.find("94 34 50"), std::string::npos) << wire;

    // MIDI thru off: a MIDI track hears nothing.
    rig->rt.settings.midithru = 0;
    peer.clear();
    peer.send({0x90, 61, 100});
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle(100ms))), "");
}

// Whole messages of a wire stream, running status expanded; real-time bytes
// and sysex dumps are messages of their own.
std::vector<Bytes> messages_of(const Bytes& wire) {
    std::vector<Bytes> out;
    std::uint8_t running = 0;
    for (std::size_t i = 0; i < wire.size();) {
        const std::uint8_t b = wire[i];
        if (b >= 0xF8) {
            out.push_back({b});
            ++i;
            continue;
        }
        if (b == 0xF0) {
            std::size_t end = i;
            while (end < wire.size() && wire[end] != 0xF7) ++end;
            out.emplace_back(wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(std::min(end + 1, wire.size())));
            i = end + 1;
            running = 0;
            continue;
        }
        if (b & 0x80) {
            running = b;
            ++i;
        }
        const int length = seq::engine::data_length(running);
        if (length == 0 || i + length > wire.size()) {
            out.push_back({b});  // stray byte: kept so that a comparison shows it
            if (!(b & 0x80)) ++i;
            continue;
        }
        Bytes m{running};
        m.insert(m.end(), wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(i + length));
        out.push_back(m);
        i += length;
    }
    return out;
}

std::string messages_text(const std::vector<Bytes>& messages) {
    std::string s;
    for (const auto& m : messages) s += "[" + hex(m) + "]";
    return s;
}

TEST_F(RawPass, DumpFromTheForegroundIsNeverSplitByTheSong) {
    build_schedule_song(rig->song);
    Bytes dump{0xF0, 0x43, 0x00};
    for (int i = 0; i < 6000; ++i) dump.push_back(static_cast<std::uint8_t>(i % 128));
    dump.push_back(0xF7);
    std::thread sender([&] {
        std::this_thread::sleep_for(120ms);  // within beat 0, between the song's ticks
        rig->port.out_bytes(dump.data(), dump.size());
    });
    rig->run_pass(0, {.tempo = SCHEDULE_TEMPO});
    sender.join();
    const Bytes wire = PtyPeer::bytes_of(peer.settle());

    auto messages = messages_of(wire);
    const auto whole = std::find(messages.begin(), messages.end(), dump);
    ASSERT_NE(whole, messages.end()) << "the dump did not arrive in one piece";
    messages.erase(whole);
    std::vector<Bytes> expected;
    for (const Due& d : schedule_song_output()) expected.insert(expected.end(), d.messages.begin(), d.messages.end());
    EXPECT_EQ(messages_text(messages), messages_text(expected));
    EXPECT_FALSE(rig->port.output_failed());
}

TEST_F(RawPass, PanicDuringAPassReleasesWhatTheTracksLeftSounding) {
    fill_track(rig->song, 0, 4, 1, {{0, 0, 0x90, 60, 100}, {3, 0, 0x80, 60, 64}});
    rig->rt.settings.panic = 0;  // not the full panic: the engine silences its tracks
    Clock::time_point begun, done;
    std::thread foreground([&] {
        std::this_thread::sleep_for(150ms);
        begun = Clock::now();
        rig->rt.panic(0);
        done = Clock::now();
    });
    rig->run_pass(0, {.tempo = 239});
    foreground.join();

    std::string expected = "[90 3C 64][80 3C 64]";
    char buf[40];
    for (int c = 0; c < 16; ++c) {
        std::snprintf(buf, sizeof buf, "[B%X 01 00][E%X 00 40]", c, c);
        expected += buf;
    }
    expected += "[80 3C 40]";  // the track's own note-off still plays at 3:0
    EXPECT_EQ(messages_text(messages_of(PtyPeer::bytes_of(peer.settle()))), expected);
    // 32 messages, each followed by its 3 ms pause, in real time.
    const double ms = std::chrono::duration<double, std::milli>(done - begun).count();
    EXPECT_GE(ms, 32 * 3.0 - 1);
    EXPECT_LT(ms, 1000.0);
}

TEST_F(RawPass, CableThatGoesAwayFailsOnceAndThePassRunsOn) {
    build_schedule_song(rig->song);
    std::thread puller([&] {
        std::this_thread::sleep_for(200ms);
        peer.hang_up();
    });
    const auto r = rig->run_pass(0, {.tempo = SCHEDULE_TEMPO});
    puller.join();
    const double ms = std::chrono::duration<double, std::milli>(r.ended - r.play).count();
    EXPECT_NEAR(ms, schedule_ms(2, 144), 200.0) << "the pass did not keep its time";
    EXPECT_TRUE(rig->port.output_failed());
    EXPECT_TRUE(rig->port.take_output_failure());
    EXPECT_FALSE(rig->port.take_output_failure()) << "reported twice";
}

// Notes played into the cable during a recording pass land in the track at
// the positions they arrived at: the reader thread stamps them with the
// song position of the timer thread.
TEST_F(RawPass, RecordingTakesWhatTheCablePlayedWhereItArrived) {
    fill_track(rig->song, 0, 1, 1, {});
    std::thread keyboard([&] {
        std::this_thread::sleep_for(300ms);
        peer.send({0x90, 60, 100});
        std::this_thread::sleep_for(250ms);  // half a beat at 120
        peer.send({0x80, 60, 64});
        std::this_thread::sleep_for(500ms);  // a beat
        peer.send({0x90, 62, 90});
    });
    const auto r = rig->run_pass(0, {.tempo = 120, .record = true, .record_slot = 0, .stop_at = 3 * 192});
    keyboard.join();
    ASSERT_GE(r.stop.beat, 3);

    struct Got {
        int beat, tick, status, key;
    };
    std::vector<Got> got;
    int beat = -1;
    for (const seq::song::EventCell* c = rig->song.slots[0].events; c && !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) beat = c->beat_number();
        if (c->is_event()) got.push_back({beat, c->tick, c->status, c->data1});
    }
    // The held note is closed at the stop.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].status, 0x90);
    EXPECT_EQ(got[0].key, 60);
    EXPECT_EQ(got[1].status, 0x80);
    EXPECT_EQ(got[2].status, 0x90);
    EXPECT_EQ(got[2].key, 62);
    auto ticks = [&](int i) { return got[i].beat * 192 + got[i].tick; };
    const double per_ms = 1 / tick_ms(120);
    EXPECT_NEAR(ticks(0), 300 * per_ms, 60 * per_ms) << "the first note where it was played";
    EXPECT_NEAR(ticks(1) - ticks(0), 250 * per_ms, 20 * per_ms);
    EXPECT_NEAR(ticks(2) - ticks(1), 500 * per_ms, 20 * per_ms);
    // And each was heard as it was played.
    EXPECT_EQ(hex(PtyPeer::bytes_of(peer.settle())), "90 3C 64 80 3C 40 90 3E 5A");
}

double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The timer thread ticks 364 times a second and the reader waits on the
// cable: neither may spin while nothing happens.
TEST_F(RawPass, IdleMachineSleeps) {
    std::this_thread::sleep_for(100ms);
    const double before = cpu_ms();
    const auto from = Clock::now();
    std::this_thread::sleep_for(1s);
    const double used = cpu_ms() - before;
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    EXPECT_LT(used, 0.05 * wall) << "idle CPU use of the timer thread and the reader";
}

}  // namespace
}  // namespace kolm_integration
