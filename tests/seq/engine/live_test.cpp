// Live input: thru with the record track's channel and transpositions, the
// take's hook, step-entry memory, learn latches, sysex capture, the idle
// task's budget and previews, and the metronome.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace seq::engine {
namespace {

using testing::EngineBench;
using testing::Ev;
using testing::fill_track;
using Lines = std::vector<std::string>;

class Live : public EngineBench {
protected:
    void track(int slot, int shown, int key_tr = 0, int vel_tr = 0) {
        fill_track(song, slot, 1, {}, shown);
        song.slots[slot].key_transpose = static_cast<std::int8_t>(key_tr);
        song.slots[slot].velocity_transpose = static_cast<std::int8_t>(vel_tr);
    }
};

TEST_F(Live, ThruUsesTheRecordTracksChannelAndTranspositions) {
    struct Case {
        int shown, key_tr, vel_tr, thru;
        std::initializer_list<int> in;
        Lines sent;
    } cases[] = {
        {3, 2, 10, 1, {0x90, 60, 100, 62, 120}, {"M 92 3E 6E", "M 92 40 7F"}},  // running status
        {0, 0, 0, 1, {0x95, 60, 100}, {"M 95 3C 64"}},                         // any channel: its own
        {3, 0, -50, 1, {0x90, 60, 0}, {"M 82 3C 00"}},                         // velocity 0 is a note-off
        {3, 0, 0, 1, {0xC5, 7, 8}, {"M C2 07", "M C2 08"}},                    // one data byte
        {3, 0, 0, 1, {0xB0, 7, 0xF8, 99}, {"M B2 07 63"}},                     // clock inside a message
        {3, 0, 0, 1, {40, 0x90, 0xF0, 1, 2, 0xF7, 3, 4}, {}},                  // no status: nothing
        {3, 0, 0, 0, {0x90, 60, 100}, {}},                                     // thru off, MIDI track
        {19, 12, 0, 0, {0x90, 60, 100}, {"FL 92 48 64"}},                      // FM heard with thru off
    };
    for (const Case& c : cases) {
        song.delete_track_slot(0);
        track(0, c.shown, c.key_tr, c.vel_tr);
        rt.set_record_track(0);
        rt.settings.midithru = static_cast<std::uint8_t>(c.thru);
        rt.live.reset_parser();
        rt.live.release_thru(0, -1);  // no key left held by an earlier case
        out.clear();
        start_idle();
        input.push(c.in);
        idle_steps(1);
        EXPECT_EQ(out.bare(), c.sent) << "channel " << c.shown;
    }
}

TEST_F(Live, TrackChangeReleasesHeldKeysWithTheirOldTransposition) {
    track(0, 3, 5);
    track(1, 4, -3);
    rt.set_record_track(0);
    start_idle();
    input.push({0x90, 60, 100, 0xB0, 64, 127});  // a key held, the pedal down
    idle_steps(1);
    out.clear();
    // The main loop: the current track changes, the old one's thru notes go.
    {
        testing::Stepping timer(rt.idle);
        rt.release_thru_notes(0);
    }
    rt.set_record_track(1);
    input.push({0x80, 60, 0});
    idle_steps(1);
    // The late note-off finds the key released: it goes out untransposed.
    EXPECT_EQ(out.bare(), (Lines{"M 82 41 64", "M B2 40 00", "M 83 3C 00"}));
}

TEST_F(Live, ReleaseOnFmTracks) {
    track(0, 26);  // FM channel 10
    out.rhythm = true;
    rt.release_thru_notes(0);
    out.rhythm = false;
    rt.release_thru_notes(0);
    EXPECT_EQ(out.bare(), (Lines{"FMOP drums_off", "FMOP release_live"}));
}

TEST_F(Live, PlayedNotesKeepNinetyNine) {
    track(0, 1, 1, 1);
    rt.set_record_track(0);
    start_idle();
    for (int i = 0; i < 100; ++i) {
        input.push({0x90, i, 10, 0x80, i, 0});
        idle_steps(1);
    }
    PlayedNotes::Note n{};
    int count = 0;
    while (rt.live.played_notes().pop(n)) {
        EXPECT_EQ(n.key, count + 1);
        EXPECT_EQ(n.velocity, 11);
        ++count;
    }
    EXPECT_EQ(count, 99) << "the hundredth note is dropped";
}

TEST_F(Live, LearnLatches) {
    track(0, 1);
    rt.set_record_track(0);
    rt.settings.midithru = 0;  // latched whether echoed or not
    start_idle();
    input.push({0xC0, 42, 0xB0, 7, 90, 10, 33});
    idle_steps(1);
    EXPECT_EQ(rt.live.take_program_latch(), 42);
    EXPECT_EQ(rt.live.take_volume_latch(), 90);
    EXPECT_EQ(rt.live.take_balance_latch(), 33);
    EXPECT_EQ(rt.live.take_program_latch(), 0xFF);
    EXPECT_TRUE(rt.live.take_activity()) << "input handled shows on the MIDI flash";
    EXPECT_FALSE(rt.live.take_activity());
}

TEST_F(Live, ZapNoteStopsAndIsNeitherHeardNorRecorded) {
    track(0, 1);
    rt.set_record_track(0);
    rt.settings.zap = 36;
    start_idle();
    input.push({0x90, 36, 100, 0x90, 60, 100});
    idle_steps(1);
    EXPECT_TRUE(rt.live.zap_raised());
    EXPECT_TRUE(out.lines.empty());
    rt.live.lower_zap();
    rt.settings.zap = 0xE0;  // keystart off: the note is a note
    input.push({0x90, 96, 100});
    idle_steps(1);
    EXPECT_FALSE(rt.live.zap_raised());
    EXPECT_EQ(out.bare(), Lines{"M 90 60 64"});
}

TEST_F(Live, SysexCaptureSkipsRealTimeBytes) {
    std::uint8_t buffer[16] = {};
    start_idle();
    {
        testing::Stepping timer(rt.idle);
        rt.arm_sysex_capture(buffer, 8);
    }
    input.push({0x01, 0xF0, 0x43, 0xF8, 0x10, 0xFA, 0x7F, 0xF7, 0x05});
    idle_steps(5);
    auto& cap = rt.live.capture();
    ASSERT_EQ(cap.count.load(), 5u);
    EXPECT_EQ((std::vector<int>(buffer, buffer + 5)), (std::vector<int>{0xF0, 0x43, 0x10, 0x7F, 0xF7}));
    EXPECT_EQ(cap.messages.load(), 1u);
    EXPECT_EQ(cap.state.load(), SysexCapture::off);
    EXPECT_TRUE(rt.take_external_start()) << "START inside the dump is still seen";

    input.push({0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7});  // beyond the limit: kept to 8
    idle_steps(5);
    EXPECT_EQ(cap.count.load(), 8u);
}

TEST_F(Live, IdleBudgetIsTenMessagesOrTwentySixSysexBytesATick) {
    track(0, 1);
    rt.set_record_track(0);
    start_idle();
    for (int i = 0; i < 15; ++i) input.push({0xB0, 1, i});
    idle_steps(1);
    EXPECT_EQ(out.lines.size(), 10u);
    idle_steps(1);
    EXPECT_EQ(out.lines.size(), 15u);

    std::uint8_t buffer[64] = {};
    {
        testing::Stepping timer(rt.idle);
        rt.arm_sysex_capture(buffer, sizeof buffer);
    }
    input.ring.clear();
    input.push({0xF0});
    for (int i = 0; i < 39; ++i) input.push({i});
    idle_steps(1);
    EXPECT_EQ(rt.live.capture().count.load(), 26u);
    idle_steps(1);
    EXPECT_EQ(rt.live.capture().count.load(), 40u);
}

TEST_F(Live, PreviewNoteEndsAfterItsDuration) {
    start_idle();
    ASSERT_TRUE(rt.echo_note(0, 2, 60, 90, 40, 3));
    idle_steps(1);
    EXPECT_EQ(out.bare(), Lines{"M 92 3C 5A"});
    idle_steps(2);
    EXPECT_EQ(out.lines.size(), 1u);
    idle_steps(1);
    EXPECT_EQ(out.bare(), (Lines{"M 92 3C 5A", "M 82 3C 28"}));
    EXPECT_FALSE(rt.idle.preview_sounding());

    out.clear();
    ASSERT_TRUE(rt.echo_note(1, 0, 60, 90, 40, 100));
    idle_steps(1);
    ASSERT_TRUE(rt.echo_note(1, 0, 62, 90, 40, 100));  // replaces the one still sounding
    idle_steps(1);
    EXPECT_EQ(out.bare(), (Lines{"FL 90 3C 5A", "FL 80 3C 7F", "FL 90 3E 5A"}));
}

// Quiet lets the idle clock sleep across ticks: only with nothing to take,
// nothing to serve, nothing sounding and no input for a quarter second.
TEST_F(Live, IdleTaskIsQuietOnlyWhenNothingWaitsOrSounds) {
    const int settle = static_cast<int>(IdleTask::QUIET_AFTER_INPUT);
    track(0, 1);
    rt.set_record_track(0);
    start_idle();
    idle_steps(settle - 1);
    EXPECT_FALSE(rt.idle.quiet()) << "a task just started keeps the full rate a while";
    idle_steps(1);
    EXPECT_TRUE(rt.idle.quiet());

    input.push({0x90, 60, 100});
    EXPECT_FALSE(rt.idle.quiet()) << "input waiting in the ring";
    idle_steps(1);
    EXPECT_EQ(out.bare(), Lines{"M 90 3C 64"});
    idle_steps(settle - 1);
    EXPECT_FALSE(rt.idle.quiet()) << "input a moment ago: the MIDI flash is lit";
    idle_steps(1);
    EXPECT_TRUE(rt.idle.quiet());

    for (int i = 0; i < 15; ++i) input.push({0xB0, 1, i});  // more than one step's budget
    idle_steps(1);
    EXPECT_FALSE(input.ring.empty());
    EXPECT_FALSE(rt.idle.quiet()) << "the budget left input in the ring";
    idle_steps(settle + 1);
    EXPECT_EQ(out.lines.size(), 16u);
    EXPECT_TRUE(rt.idle.quiet());

    // A preview is a request nobody waits for: it wakes the clock, and its
    // length is counted in steps, so the clock keeps its rate while it sounds.
    const int wakes = clock.wakes;
    ASSERT_TRUE(rt.echo_note(0, 0, 60, 90, 40, 3));
    EXPECT_GT(clock.wakes, wakes);
    EXPECT_FALSE(rt.idle.quiet());
    idle_steps(1);
    EXPECT_TRUE(rt.idle.preview_sounding());
    EXPECT_FALSE(rt.idle.quiet());
    idle_steps(3);
    EXPECT_FALSE(rt.idle.preview_sounding());
    EXPECT_TRUE(rt.idle.quiet());

    rt.requests.message_flags.store(POST_SEND);
    EXPECT_FALSE(rt.idle.quiet()) << "a posted message";
    rt.requests.message_flags.store(0);
    rt.requests.thru_release_pending.store(true);
    EXPECT_FALSE(rt.idle.quiet()) << "a thru release";
    rt.requests.thru_release_pending.store(false);
    rt.idle.capture_request().pending.store(true);
    EXPECT_FALSE(rt.idle.quiet()) << "a capture being armed";
}

// The recording issue's take, as the engine sees it.
class FakeTake final : public TakeRecorder {
public:
    Lines cells;
    bool on = true;
    int first_beat = -99;
    void pass_started(int beat) override { first_beat = beat; }
    bool recording() const override { return on; }
    void record_input(int beat, int tick, std::uint8_t s, std::uint8_t d1, std::uint8_t d2) override {
        cells.push_back(std::to_string(beat) + ":" + std::to_string(tick) + " " + testing::LogOutput::hex(s) +
                        " " + testing::LogOutput::hex(d1) + " " + testing::LogOutput::hex(d2));
    }
    void record_injected(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) override {
        cells.push_back("inj " + testing::LogOutput::hex(s) + " " + testing::LogOutput::hex(d1) + " " +
                        testing::LogOutput::hex(d2));
    }
};

TEST_F(Live, RecordingPassHandsMessagesToTheTake) {
    track(0, 5);
    rt.set_record_track(0);
    FakeTake take;
    rt.playback.set_recorder(&take);
    start_pass(2);
    EXPECT_EQ(take.first_beat, 2);
    input.push({0x93, 60, 100, 0xC3, 9, 0x90, 60, 0}, 2, 7);
    tick();
    EXPECT_EQ(take.cells, (Lines{"2:7 94 3C 64", "2:7 C3 09 FF", "2:7 84 3C 00"}))
        << "two-byte messages take the track's channel, one-byte ones keep theirs";
    EXPECT_EQ(out.bare(), (Lines{"M 94 3C 64", "M C4 09", "M 84 3C 00"}));
}

TEST_F(Live, InputFloodCannotStallTheTick) {
    fill_track(song, 1, 4, {{0, 5, 0x90, 1, 1}});
    start_pass(0);
    input.flood = true;
    run_to(0, 10);  // returns: every tick ends after a bounded amount of input
    EXPECT_LE(input.taken, 11L * (INPUT_RELOOPS + 1) * INPUT_ROUND);
    // The song does not starve: the entry gets its visits between the rounds.
    EXPECT_EQ(out.lines, Lines{"0:5 M 90 01 01"});
}

TEST_F(Live, OverflowedRingIsNotRead) {
    track(0, 1);
    rt.set_record_track(0);
    start_idle();
    input.push({0x90, 60, 100});
    input.overflow = true;
    idle_steps(1);
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(Live, MetronomeClicks) {
    fill_track(song, 0, 8, {});
    song.state.beats_per_measure = 3;
    struct Case {
        int mode, bank;
        Lines beat0, beat1;  // what beat 0 (first of a measure) and beat 1 sound
    } cases[] = {
        {METRO_OFF, 0, {}, {}},
        {2, 0, {}, {}},  // behaves as off
        {METRO_SPEAKER, 0, {"0:1 SPK on 1000", "0:4 SPK off"}, {"1:1 SPK on 9000", "1:4 SPK off"}},
        {METRO_MIDI, 0, {"0:1 M 9F 25 7F", "0:1 M 8F 25 7F"}, {"1:1 M 9F 25 50", "1:1 M 8F 25 50"}},
        {METRO_MIDI, 1, {"0:1 F 9F 25 7F", "0:1 F 8F 25 7F"}, {"1:1 F 9F 25 50", "1:1 F 8F 25 50"}},
    };
    for (const Case& c : cases) {
        rt.settings.metronome = static_cast<std::uint8_t>(c.mode);
        rt.settings.metro_bank = static_cast<std::uint8_t>(c.bank);
        out.clear();
        start_pass(0);
        run_to(1, 100);
        stop_pass();
        Lines want = c.beat0;
        want.insert(want.end(), c.beat1.begin(), c.beat1.end());
        EXPECT_EQ(out.lines, want) << "mode " << c.mode << " bank " << c.bank;
    }
    // Count-down beats count measures too: beat -3 is a first beat.
    rt.settings.metronome = METRO_SPEAKER;
    out.clear();
    start_pass(-3);
    run_to(-3, 2);
    EXPECT_EQ(out.lines, Lines{"-3:1 SPK on 1000"});
    EXPECT_EQ(rt.metronome.take_blink(), Blink::show);
    EXPECT_EQ(rt.metronome.take_blink(), Blink::none);
    rt.metronome.pass_ended();
    EXPECT_EQ(out.lines.back(), "-3:2 SPK off");
}

// The beat mark on the time field comes off when a pass ends, wherever in the
// beat it stopped; one never shown is not shown after the pass.
TEST_F(Live, PassEndTakesTheBeatMarkAway) {
    fill_track(song, 0, 8, {});
    struct Case {
        int take_tick;   // the display takes the request at (0, take_tick); 0: never
        int stop_tick;   // the pass stops at (0, stop_tick)
        Blink after;     // what the display takes after the pass
    } cases[] = {
        {10, 20, Blink::hide},  // shown, stopped before tick 48
        {0, 20, Blink::none},   // never shown
        {10, 60, Blink::hide},  // tick 48 asked to hide already
    };
    for (const Case& c : cases) {
        rt.settings.metronome = METRO_SPEAKER;
        start_pass(0);
        if (c.take_tick > 0) {
            run_to(0, c.take_tick);
            EXPECT_EQ(rt.metronome.take_blink(), Blink::show) << c.take_tick;
        }
        run_to(0, c.stop_tick);
        stop_pass();
        rt.metronome.pass_ended();
        EXPECT_EQ(rt.metronome.take_blink(), c.after) << "stopped at tick " << c.stop_tick;
        EXPECT_EQ(rt.metronome.take_blink(), Blink::none) << c.stop_tick;
    }
}

}  // namespace
}  // namespace seq::engine

namespace seq::engine {
namespace {

// Input between two ticks passes through at once, in a pass and idle, and
// the pass's position stays where the ticks put it.
TEST_F(Live, AnInputStepPassesThruWithoutATick) {
    track(0, 3);
    rt.set_record_track(0);
    rt.settings.midithru = 1;
    start_pass(0);
    tick();
    out.clear();
    const auto before = song.state.transport();
    input.push({0x90, 60, 100});
    rt.playback.input_step();
    EXPECT_EQ(out.bare(), Lines{"M 92 3C 64"});
    EXPECT_EQ(song.state.transport().absolute(), before.absolute()) << "no tick was run";
    stop_pass();

    start_idle();
    out.clear();
    input.push({0x90, 61, 100});
    rt.idle.input_step();
    EXPECT_EQ(out.bare(), Lines{"M 92 3D 64"});
}

// What the foreground posted goes out in the input step its wait brings,
// not at the next tick (52 ms away at tempo 6), and the wait ends then.
TEST_F(Live, AnInputStepServesThePostedMessage) {
    track(0, 3);
    for (bool pass : {true, false}) {
        if (pass) {
            start_pass(0);
            tick();
        } else {
            start_idle();
        }
        out.clear();
        const auto before = song.state.transport();
        const auto acks = rt.requests.ack.load();
        rt.requests.message_status.store(0xB1);
        rt.requests.message_data1.store(7);
        rt.requests.message_data2.store(90);
        rt.requests.message_flags.store(POST_SEND);
        pass ? rt.playback.input_step() : rt.idle.input_step();
        EXPECT_EQ(out.bare(), Lines{"M B1 07 5A"}) << (pass ? "pass" : "idle");
        EXPECT_EQ(rt.requests.message_flags.load(), 0) << "taken";
        EXPECT_GT(rt.requests.ack.load(), acks) << "the waiter is told";
        EXPECT_EQ(song.state.transport().absolute(), before.absolute()) << "no tick was run";
        if (pass) stop_pass();
    }
}

}  // namespace
}  // namespace seq::engine
