// Foreground services: initial settings, chase, panic, sync, local control.
// With no task running they send at once, which makes their bytes easy to
// read; requests_test.cpp runs them through a stepping timer thread.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace seq::engine {
namespace {

using testing::EngineBench;
using testing::Ev;
using testing::fill_track;
using Lines = std::vector<std::string>;

using Services = EngineBench;

TEST_F(Services, InitialSettingsOncePerInstrument) {
    fill_track(song, 0, 1, {}, 2);
    song.slots[0].initial_bank = 300;  // 2 * 128 + 44
    song.slots[0].initial_patch = 5;
    song.slots[0].initial_volume = 100;
    song.slots[0].initial_balance = 64;
    fill_track(song, 1, 1, {}, 2);  // same port and channel: not sent again
    song.slots[1].initial_patch = 9;
    fill_track(song, 2, 1, {}, 18);  // FM channel 2: program and volume only
    song.slots[2].initial_patch = 7;
    song.slots[2].initial_volume = 90;
    song.slots[2].initial_balance = 10;
    fill_track(song, 3, 1, {}, 3);  // archived: nothing
    song.slots[3].track_flags |= song::TF_ARCHIVED;
    fill_track(song, 4, 1, {}, 0);  // no fixed channel: nothing
    fill_track(song, 5, 1, {}, 4);  // every value absent
    song.slots[5].initial_patch = song::NO_VALUE;
    rt.send_all_initial_settings();
    EXPECT_EQ(out.bare(), (Lines{"M B1 00 02", "M B1 20 2C", "M C1 05", "M B1 07 64", "M B1 0A 40",
                                 "FL C1 07", "FL B1 07 5A"}));
}

TEST_F(Services, ApplyInitialSettingReachesEveryTrackOfTheInstrument) {
    fill_track(song, 0, 1, {}, 5);
    fill_track(song, 1, 1, {}, 5);
    fill_track(song, 2, 1, {}, 6);
    fill_track(song, 3, 1, {}, 21);  // FM channel 5
    song.slots[0].initial_patch = 3;
    rt.apply_initial_setting(InitialKind::volume, 77, 1, true);
    EXPECT_EQ(song.slots[0].initial_volume, 77);
    EXPECT_EQ(song.slots[1].initial_volume, 77);
    EXPECT_EQ(song.slots[2].initial_volume, song::NO_VALUE);
    EXPECT_EQ(song.slots[3].initial_volume, song::NO_VALUE);
    rt.apply_initial_setting(InitialKind::bank, 129, 0, true);
    rt.apply_initial_setting(InitialKind::patch, song::NO_VALUE, 0, true);  // none: nothing sent
    rt.apply_initial_setting(InitialKind::volume, song::NO_VALUE, 3, true);  // FM: program reloaded
    out.rhythm = true;
    fill_track(song, 4, 1, {}, 26);  // FM channel 10 in rhythm mode: the drums
    rt.apply_initial_setting(InitialKind::volume, song::NO_VALUE, 4, true);
    rt.apply_initial_setting(InitialKind::balance, 12, 2, false);  // stored, not sent
    EXPECT_EQ(song.slots[2].initial_balance, 12);
    // The bank is followed by the track's program.
    EXPECT_EQ(out.bare(), (Lines{"M B4 07 4D", "M B4 00 01", "M B4 20 01", "M C4 03", "FMOP reload_program 4",
                                 "FMOP reload_drums"}));
}

TEST_F(Services, ChaseTakesWhatWasPlayedBeforeTheBeat) {
    fill_track(song, 0, 10,
               {{7, 191, 0xB0, 7, 50},    // counts at beat 8
                {8, 0, 0xB0, 7, 99},      // does not
                {2, 0, 0xC0, 12, 0xFF},   // program
                {3, 0, 0xE0, 0, 80},      // bender
                {4, 0, 0xD0, 33, 0xFF},   // channel aftertouch
                {5, 0, 0x90, 60, 100},    // notes never count
                {6, 0, 0xF0, 140, 0xFF}},  // tempo
               1);
    song.slots[0].initial_volume = 20;  // overridden by the later event
    song.slots[0].initial_balance = 30;
    song.state.initial_tempo = 100;
    rt.chase(8);
    EXPECT_EQ(out.bare(), (Lines{"M B0 07 32", "M B0 0A 1E", "M D0 21", "M C0 0C", "M E0 00 50"}));
    EXPECT_EQ(song.state.current_tempo.load(), 140);

    out.clear();
    rt.chase(0);  // only the initial settings (patch 0 of a new track) and the bender centre
    EXPECT_EQ(out.bare(), (Lines{"M B0 07 14", "M B0 0A 1E", "M C0 00", "M E0 00 40"}));
    EXPECT_EQ(song.state.current_tempo.load(), 100) << "no tempo event before beat 0: the initial tempo";
}

TEST_F(Services, ChaseOfEqualTimesFollowsPlaybackOrder) {
    // Two tracks on channel 3 set controller 7 at the same position: the later
    // slot is sent later by playback, so it wins. Within one track two cells
    // at the same tick: the later cell wins.
    fill_track(song, 0, 4, {{1, 10, 0xB0, 7, 11}}, 3);
    fill_track(song, 1, 4, {{1, 10, 0xB0, 7, 22}, {1, 10, 0xB0, 10, 1}, {1, 10, 0xB0, 10, 2}}, 3);
    fill_track(song, 2, 4, {{1, 10, 0xB2, 1, 5}, {1, 10, 0xB3, 1, 6}}, 0);  // any channel: by their own
    rt.chase(2);
    EXPECT_EQ(out.bare(), (Lines{"M B2 01 05", "M B2 07 16", "M B2 0A 02", "M C2 00", "M E2 00 40", "M B3 01 06"}));
}

TEST_F(Services, ChaseThroughLoopRepetitions) {
    // Beats 0..3, loop from beat 2 three more times: song beats 4,5 | 6,7 | 8,9
    // replay track beats 2,3.
    fill_track(song, 0, 4, {{1, 0, 0xB0, 1, 10}, {2, 0, 0xB0, 1, 20}, {3, 0, 0xB0, 1, 30}}, 0);
    song.slots[0].looping_beat = 2;
    song.slots[0].loops = 3;
    // Another track on channel 1 sets controller 1 at song beat 5: it loses to
    // the loop's beat-3 value when that was replayed later.
    fill_track(song, 1, 10, {{5, 0, 0xB0, 1, 55}}, 1);
    struct Case {
        int beat;
        int value;
    } cases[] = {{2, 10}, {3, 20}, {4, 30}, {5, 20}, {6, 55}, {7, 20}, {8, 30}, {9, 20}, {10, 30}, {50, 30}};
    for (const Case& c : cases) {
        out.clear();
        rt.chase(c.beat);
        ASSERT_GE(out.bare().size(), 1u);
        EXPECT_EQ(out.bare().front(), "M B0 01 " + testing::LogOutput::hex(c.value)) << "chase at beat " << c.beat;
    }
}

TEST_F(Services, ChaseSendsFmInDescendingOrder) {
    fill_track(song, 0, 4, {{0, 0, 0xB0, 7, 50}, {0, 1, 0xC0, 3, 0xFF}}, 17);
    rt.chase(1);
    EXPECT_EQ(out.bare(), (Lines{"FL E0 00 40", "FL C0 03", "FL B0 07 32"}));
}

TEST_F(Services, PanicMessages) {
    rt.settings.panic = shared::config::PANIC_FULL;
    rt.panic(0);
    Lines full = out.bare();
    ASSERT_EQ(full.size(), 1u + 16 * 4);
    EXPECT_EQ(full[0], "FMOP all_off");
    EXPECT_EQ((Lines(full.begin() + 1, full.begin() + 5)),
              (Lines{"M B0 7B 00", "M B0 40 00", "M B0 01 00", "M E0 00 40"}));
    EXPECT_EQ(full.back(), "M EF 00 40");
    EXPECT_EQ(clock.waited, 16u * 4 * PANIC_PAUSE);

    out.clear();
    rt.settings.panic = 0;
    fill_track(song, 0, 1, {}, 3);  // the current track: its thru notes are released
    rt.set_record_track(0);
    rt.live.take_idle({0x92, 0, 0});
    rt.live.take_idle({60, 0, 0});
    rt.live.take_idle({100, 0, 0});
    out.clear();
    rt.panic(0);
    Lines light = out.bare();
    ASSERT_EQ(light.size(), 1u + 16 * 2);
    EXPECT_EQ(light[0], "M 82 3C 64");
    EXPECT_EQ(light[1], "M B0 01 00");
}

TEST_F(Services, SyncBytesFollowSynchro) {
    struct Case {
        int synchro;
        bool start, cont, stop;
    } cases[] = {{0, false, false, false}, {1, true, true, false}, {2, true, true, true},
                 {3, false, false, false}, {4, false, false, false}};
    for (const Case& c : cases) {
        rt.settings.synchro = static_cast<std::uint8_t>(c.synchro);
        out.clear();
        EXPECT_EQ(rt.send_sync(MIDI_START), c.start);
        EXPECT_EQ(rt.send_sync(MIDI_CONTINUE), c.cont);
        EXPECT_EQ(rt.send_sync(MIDI_STOP), c.stop);
        Lines want;
        if (c.start) want.push_back("R FA");
        if (c.cont) want.push_back("R FB");
        if (c.stop) want.push_back("R FC");
        EXPECT_EQ(out.bare(), want) << "SYNCHRO " << c.synchro;
    }
}

TEST_F(Services, ExternalStartAndStopAreSeenInAnyInput) {
    start_idle();
    input.push({0x90, 0xFA, 60});  // START inside a message: running status kept
    idle_steps(1);
    EXPECT_TRUE(rt.take_external_start());
    EXPECT_FALSE(rt.take_external_start()) << "taken once";
    input.push({0xFC});
    idle_steps(1);
    EXPECT_FALSE(rt.take_external_start());
    EXPECT_TRUE(rt.take_external_stop());
}

TEST_F(Services, LocalControlAtStart) {
    struct Case {
        int mode;
        Lines sent;
        bool on;
    } cases[] = {{0, {}, false}, {1, {"M BE 7A 00"}, false}, {2, {"M BE 7A 00", "M BE 7A 7F"}, true}};
    for (const Case& c : cases) {
        rt.settings.local_state = 0x1E;  // shipped: channel 15, next toggle sends off
        out.clear();
        EXPECT_EQ(rt.local_control_at_start(c.mode), c.on);
        EXPECT_EQ(out.bare(), c.sent) << "mode " << c.mode;
    }
}

}  // namespace
}  // namespace seq::engine
