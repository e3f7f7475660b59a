// Mute, solo, archive and unmute-all, idle and during a pass.
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;
using Entry = testing::FakeServices::EntryCall;

class TrackFlags : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
        pass();
    }
    void on(int track, KeyCode k) {
        song.state.current_track = track;
        ui.redraw = REDRAW_NONE;
        key(k);
    }
    void start_pass(int mode) {
        song.build_playlist(0, ui.solo_track);
        song.state.pass_mode = mode;
        services.entries.clear();
    }
    std::uint8_t flags(int t) const { return song.slots[static_cast<std::size_t>(t)].track_flags; }
};

TEST_F(TrackFlags, MuteArchiveAndSoloIdle) {
    on(0, 'm');
    EXPECT_TRUE(song.slots[0].is_muted());
    on(0, 'm');
    EXPECT_FALSE(song.slots[0].is_muted());
    EXPECT_EQ(ui.redraw, REDRAW_PARTS);

    on(3, 'm');  // archived, not muted: muted and no longer archived
    EXPECT_TRUE(song.slots[3].is_muted());
    EXPECT_FALSE(song.slots[3].is_archived());
    song.slots[3].track_flags |= song::TF_ARCHIVED;
    on(3, 'm');  // muted and archived: left alone
    EXPECT_TRUE(song.slots[3].is_muted() && song.slots[3].is_archived());

    on(10, 'm');  // no data
    EXPECT_FALSE(song.slots[10].is_muted());

    on(0, 'a');
    EXPECT_TRUE(song.slots[0].is_archived());
    on(0, 'a');
    EXPECT_FALSE(song.slots[0].is_archived());

    on(2, 's');  // muted: no solo
    EXPECT_EQ(ui.solo_track, -1);
    on(0, 's');
    EXPECT_EQ(ui.solo_track, 0);
    on(0, 'm');  // the solo track cannot be muted
    EXPECT_FALSE(song.slots[0].is_muted());
    on(4, 's');  // s again ends the solo, whichever track
    EXPECT_EQ(ui.solo_track, -1);
    EXPECT_TRUE(services.entries.empty());  // idle: nothing goes to the engine
}

TEST_F(TrackFlags, SoloShowsInTheTrackListAndEndsWhenTheTrackEmpties) {
    on(0, 's');
    pass();
    EXPECT_EQ(text(track_row(0), 29, 1), "S");
    EXPECT_EQ(attr(29, track_row(0)), config.A_GSPEC());
    song.slots[0].track_flags &= static_cast<std::uint8_t>(~song::TF_DATA);
    key(NO_KEY);
    EXPECT_EQ(ui.solo_track, -1);
}

TEST_F(TrackFlags, DuringAPassChangesGoToTheEntries) {
    start_pass(song::PASS_PLAY);
    on(0, 'm');
    EXPECT_EQ(services.entries, (std::vector<Entry>{{0, std::uint8_t(flags(0)), true}}));
    EXPECT_TRUE(flags(0) & song::TF_MUTED);
    on(3, 'm');  // archived during a pass: nothing
    on(0, 'a');  // archive only when idle
    EXPECT_FALSE(song.slots[0].is_archived());
    EXPECT_EQ(services.entries.size(), 1u);

    on(0, 'm');  // unmute again
    services.entries.clear();
    on(1, 's');
    // Solo: its entry unmuted, every other entry muted and silenced (the
    // archived track is in no entry).
    std::vector<Entry> want = {{0, std::uint8_t(flags(0) | song::TF_MUTED), true},
                               {1, flags(1), false},
                               {2, flags(2), true},
                               {4, std::uint8_t(flags(4) | song::TF_MUTED), true},
                               {5, std::uint8_t(flags(5) | song::TF_MUTED), true}};
    EXPECT_EQ(services.entries, want);

    // Unmuting another track while the solo holds keeps its entry silent.
    services.entries.clear();
    on(4, 'm');
    on(4, 'm');
    EXPECT_EQ(services.entries.back(), (Entry{4, std::uint8_t(flags(4) | song::TF_MUTED), false}));

    services.entries.clear();
    on(1, 's');  // the solo ends: every entry takes its own flags
    ASSERT_EQ(services.entries.size(), 5u);
    for (const Entry& e : services.entries) EXPECT_EQ(e.flags, flags(e.slot)) << e.slot;
}

TEST_F(TrackFlags, RecordingTrackIsLeftAloneButUnmuteAllReachesTheOthers) {
    song.slots[0].track_flags |= song::TF_MUTED;
    song.slots[1].track_flags |= song::TF_MUTED;
    start_pass(song::PASS_RECORD);
    services.window.track = 1;
    on(1, 'm');
    EXPECT_TRUE(services.entries.empty());
    on(1, ctrl::U);
    EXPECT_FALSE(song.slots[0].is_muted());
    EXPECT_FALSE(song.slots[2].is_muted());
    EXPECT_TRUE(song.slots[1].is_muted());    // the recording track
    EXPECT_TRUE(song.slots[3].is_archived());  // archived tracks stay during a pass
    for (const Entry& e : services.entries) EXPECT_NE(e.slot, 1);

    song.state.pass_mode = song::PASS_IDLE;
    on(1, ctrl::U);  // idle: archived tracks come back too
    EXPECT_FALSE(song.slots[1].is_muted());
    EXPECT_FALSE(song.slots[3].is_archived());
    EXPECT_EQ(song.state.song_length, 16);
}

TEST_F(TrackFlags, OnlyTheTrackListViewsTakeThem) {
    ui.current_view = VIEW_FULL;
    pass();
    on(0, 'm');
    EXPECT_FALSE(song.slots[0].is_muted());
    ui.current_view = VIEW_VAR;
    pass();
    on(0, 'm');
    EXPECT_TRUE(song.slots[0].is_muted());
}

}  // namespace
}  // namespace seq::ui
