// The Var view's column keys: (key, track settings before) -> settings and
// requests after.
#include "seq/ui/var_settings.h"

#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;
using Call = testing::FakeServices::InitialCall;

class VarSettings : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
        press('V');
    }
    // Keys typed in the Var view on `track`, column `column`; `script` answers the prompts.
    void on(int track, int column, const std::vector<KeyCode>& ks, const std::string& script = "") {
        song.state.current_track = track;
        ui.var_column = column;
        keys(script);
        for (KeyCode k : ks) press(k);
    }
    song::TrackHeader& slot(int t) { return song.slots[static_cast<std::size_t>(t)]; }
};

TEST_F(VarSettings, ColumnCursorWrapsAndSkipsTheStatus) {
    struct Case {
        int from;
        KeyCode key;
        int to;
    } cases[] = {
        {3, key::RIGHT, 5}, {5, key::LEFT, 3}, {1, key::LEFT, 20}, {20, key::RIGHT, 1}, {7, key::HOME, 1},
        {7, key::END, 20},  {1, 'o', 5},       {1, 'i', 20},       {15, 'k', 7},        {1, 'g', 10},
    };
    for (const Case& c : cases) {
        on(0, c.from, {c.key});
        EXPECT_EQ(ui.var_column, c.to) << c.from << " key " << c.key;
    }
    EXPECT_GE(menus.marked_column(COMMAND_MENU_LINE), 0) << "the column's letter is marked";
}

TEST_F(VarSettings, ChannelPromptStartsWithTheDigitTyped) {
    struct Case {
        std::string typed;
        int shown;
        bool shares_or_sends;
    } cases[] = {{"ENTER", 5, true}, {"\"1\" ENTER", 32, true}, {"BACKSP \"0\" ENTER", 0, false}};
    // 5: MIDI 5; 51 is clamped to 32 (FM 16); 0: no fixed channel.
    for (const Case& c : cases) {
        services.initial_sends.clear();
        on(0, 2, {'5'}, c.typed);
        EXPECT_EQ(song::shown_channel(slot(0)), c.shown) << c.typed;
        EXPECT_EQ(slot(0).port, c.shown > 16 ? song::PORT_FM : song::PORT_MIDI) << c.typed;
        EXPECT_EQ(services.initial_sends.size(), c.shares_or_sends ? 1u : 0u) << c.typed;
    }
    EXPECT_FALSE(services.silenced.empty()) << "the old channel's notes are released first";
    services.initials.clear();
    on(0, 5, {key::F8});  // no fixed channel: the instrument columns ignore their keys
    EXPECT_TRUE(services.initials.empty());
}

TEST_F(VarSettings, ChannelOfAnotherTrackSharesItsInstrument) {
    on(5, 2, {'1'}, "ENTER");  // track 5 goes to channel 1, where the Piano is
    EXPECT_EQ(slot(5).initial_patch, 5);
    EXPECT_EQ(slot(5).initial_volume, 100);
    EXPECT_TRUE(services.initial_sends.empty()) << "the instrument already has these settings";
    on(5, 2, {'r'});  // to the FM port, channel 17
    EXPECT_EQ(song::shown_channel(slot(5)), 17);
    on(5, 2, {'*'});
    EXPECT_EQ(song::shown_channel(slot(5)), 1);
}

TEST_F(VarSettings, InitialValuesStepStopAtNoneAndTheLimits) {
    slot(0).initial_volume = 120;
    slot(0).initial_patch = 5;
    slot(0).initial_balance = song::NO_VALUE;
    on(0, 5, {key::F8});
    on(0, 3, {key::F7});
    on(0, 6, {key::F6});
    on(0, 20, {key::F5});  // no bank: the step stops at none
    on(0, 6, {'*'});
    const std::vector<Call> want = {
        {InitialSetting::volume, 127, 0, true},  {InitialSetting::patch, song::NO_VALUE, 0, true},
        {InitialSetting::balance, 0, 0, true},   {InitialSetting::bank, -1, 0, true},
        {InitialSetting::balance, 63, 0, true},
    };
    EXPECT_EQ(services.initials, want);
}

TEST_F(VarSettings, PromptsClampAndAnEmptiedPromptIsNone) {
    on(0, 5, {'2'}, "\"0\" \"0\" ENTER");  // 200
    on(0, 3, {key::ENTER}, "25 ENTER");
    on(0, 3, {'-'}, "\"1\" ENTER");
    on(0, 20, {'9'}, "\"9\" \"9\" \"9\" \"9\" ENTER");
    const std::vector<Call> want = {
        {InitialSetting::volume, 127, 0, true},
        {InitialSetting::patch, song::NO_VALUE, 0, true},
        {InitialSetting::patch, song::NO_VALUE, 0, true},
        {InitialSetting::bank, 16383, 0, true},
    };
    EXPECT_EQ(services.initials, want);
    services.initials.clear();
    on(0, 5, {'7'}, "ESC");
    EXPECT_TRUE(services.initials.empty()) << "Esc changes nothing";
}

TEST_F(VarSettings, TransposeDelayAndLoops) {
    on(1, 7, {key::F7});  // -12 - 12
    EXPECT_EQ(slot(1).key_transpose, -24);
    EXPECT_EQ(services.silenced, std::vector<int>{1}) << "an FM track's notes are let go";
    on(1, 8, {'-'}, "\"5\" ENTER");
    EXPECT_EQ(slot(1).velocity_transpose, -5);
    on(1, 9, {key::F8, key::F8});
    EXPECT_EQ(slot(1).delay, 17);
    on(1, 9, {'9'}, "\"9\" \"9\" ENTER");
    EXPECT_EQ(slot(1).delay, 191);
    on(1, 10, {'6'}, "ENTER");
    EXPECT_EQ(slot(1).looping_beat, 6);
    on(1, 11, {'0'}, "ENTER");  // looping off, the count kept
    EXPECT_FALSE(slot(1).looping_on());
    EXPECT_EQ(slot(1).loop_count(), 2);
    EXPECT_EQ(ui.redraw, REDRAW_NONE) << "served by the pass after each key";
    on(1, 11, {key::F8});  // the shown count is 0: 0 + 10
    EXPECT_TRUE(slot(1).looping_on());
    EXPECT_EQ(slot(1).loop_count(), 10);
    EXPECT_TRUE(services.entry_updates.empty()) << "no pass runs";
}

TEST_F(VarSettings, FilterMenuSwitchesAKindAndMovesToIt) {
    on(0, 12, {key::ENTER});
    EXPECT_TRUE(slot(0).filters_on());
    on(0, 12, {'+'}, "\"a\"");  // + only sets the on bit
    EXPECT_EQ(slot(0).filters, song::FILTERS_ON);
    on(0, 1, {'f'}, "\"a\"");  // f selects column 12 and opens its menu: a is channel aftertouch
    EXPECT_EQ(ui.var_column, 17);
    EXPECT_EQ(slot(0).filters, song::FILTERS_ON | 0x10);
    on(0, 17, {key::ENTER});
    EXPECT_EQ(slot(0).filters, song::FILTERS_ON);
    on(0, 13, {'+'});
    EXPECT_EQ(slot(0).filters, song::FILTERS_ON | 0x01);
    on(0, 1, {'f'}, "\"f\"");  // f in the menu: filters off, the kinds kept
    EXPECT_EQ(slot(0).filters, 0x01);
    on(0, 1, {'f'}, "\"a\"");  // with the filters off only f switches
    EXPECT_EQ(slot(0).filters, 0x01);
    on(0, 12, {'*'});
    EXPECT_EQ(slot(0).filters, 0);
}

TEST_F(VarSettings, DuringAPassTheEntryFollowsAndIdleOnlyColumnsRefuse) {
    song.state.pass_mode = song::PASS_PLAY;
    on(0, 2, {'5'}, "ENTER");
    EXPECT_EQ(song::shown_channel(slot(0)), 1) << "the channel changes only when idle";
    on(1, 10, {key::F8});
    EXPECT_EQ(slot(1).looping_beat, 4);
    on(0, 7, {key::F6});
    on(0, 13, {'+'});  // notes filtered out (filters still off: no silence)
    on(0, 12, {'+'});  // filters on with the notes bit: silence
    const std::vector<std::pair<int, bool>> want = {{0, false}, {0, false}, {0, true}};
    EXPECT_EQ(services.entry_updates, want);
    on(4, 7, {key::F6});  // no fixed channel during a pass: the key transpose is refused
    EXPECT_EQ(slot(4).key_transpose, 0);
    song.state.pass_mode = song::PASS_IDLE;
}

TEST_F(VarSettings, LearnedValuesBecomeInitialValuesWithoutBeingSent) {
    song.state.current_track = 0;
    services.learned = {12, 90, -1};
    press(NO_KEY);
    const std::vector<Call> want = {{InitialSetting::patch, 12, 0, false}, {InitialSetting::volume, 90, 0, false}};
    EXPECT_EQ(services.initials, want);
    services.initials.clear();
    press('G');
    services.learned = {3, -1, -1};
    press(NO_KEY);
    EXPECT_TRUE(services.initials.empty()) << "only while the Var view is shown";
}

TEST_F(VarSettings, NameOnlyForATrackWithData) {
    on(0, 1, {'n'}, "25 \"Grand\" ENTER");
    EXPECT_STREQ(slot(0).name, "Grand");
    on(7, 1, {'n'}, "\"x\" ENTER");
    EXPECT_STREQ(slot(7).name, "");
}

}  // namespace
}  // namespace seq::ui
