// Jokers, loops, punch, the event filter, the position keys and beat
// continuity from the keyboard.
#include <vector>

#include "dispatch_edit_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Presses the keys for jokers, loops, punch, the event filter, cursor movement and beat
// continuity, and checks the song state they leave. Most tests run tables in which a row gives a
// key or menu script, a starting beat and the expected result. Some tables carry state from row to
// row, so their order matters. Several tests also switch to a pass mode to show which keys are
// then refused and which still work.
constexpr KeyCode CTRL_F5 = key::CTRL_F1 + 4, CTRL_F6 = key::CTRL_F1 + 5, CTRL_F7 = key::CTRL_F1 + 6,
                  CTRL_F8 = key::CTRL_F1 + 7;

class MarkerKeys : public testing::EditKeysTest {
protected:
    // A vector copy lets the tests compare the whole list, order included, in one expectation.
    std::vector<int> jokers() const { return {song.state.jokers.begin(), song.state.jokers.end()}; }
    // Replaces the list instead of adding to it, so a test can start over halfway.
    void set_jokers(std::initializer_list<int> beats) {
        song.state.jokers.clear();
        for (int b : beats) song.state.jokers.add(b);
    }
    int beat() const { return song.state.transport().beat; }
};

// With cells of 4 beats, next looks from one unit ahead: from 12 it finds 16, while from 16 it
// looks from 20 on, finds none and stays. Right moves the joker at 16 to 20 and leaves the one at
// 8, which lies before the cursor.
TEST_F(MarkerKeys, JokerMenuMovesAndTransposesByTheDisplayUnit) {
    zoom(false);  // 4 beats per cell
    set_jokers({8, 16});
    struct Case {
        const char* script;
        int from;
        int to;                 // song position after
        std::vector<int> list;  // jokers after
    } cases[] = {
        {"\"n\"", 12, 16, {8, 16}},  {"\"p\"", 12, 8, {8, 16}},  {"\"n\"", 16, 16, {8, 16}},  // none after 16 + 4
        {"\"r\"", 12, 12, {8, 20}},  {"\"l\"", 12, 12, {8, 16}},  {"\"i\"", 12, 12, {8, 12, 16}},
        {"\"d\"", 13, 13, {8, 16}},  // every joker of the cell goes
    };
    // The list is not reset between rows: left undoes the right before it, and delete at 13
    // removes the 12 that insert added, as both lie in the cell 12 to 15.
    for (const Case& c : cases) {
        at(0, c.from);
        // Switched off before each row, so finding it on proves that this very command did it.
        ui.show_jokers = false;
        EXPECT_EQ(command('j', c.script), "") << c.script;
        EXPECT_EQ(beat(), c.to) << c.script << " from " << c.from;
        EXPECT_EQ(jokers(), c.list) << c.script << " from " << c.from;
        EXPECT_TRUE(ui.show_jokers) << c.script;
        EXPECT_EQ(ui.redraw, REDRAW_PARTS);
    }
    ui.show_jokers = false;
    command('j', "\"c\"");
    EXPECT_TRUE(jokers().empty());
    EXPECT_FALSE(ui.show_jokers);  // clear all leaves the display alone
}

TEST_F(MarkerKeys, DirectJokerKeysInTheGlobalAndTheNoteView) {
    at(0, 5);
    command(key::CTRL_INS);
    at(0, 9);
    command(key::CTRL_INS);
    EXPECT_EQ(jokers(), (std::vector<int>{5, 9}));
    at(0, 6);
    command(CTRL_F6);
    EXPECT_EQ(beat(), 9);
    command(CTRL_F5);
    EXPECT_EQ(beat(), 5);
    // The cursor is on beat 5 by now, so both jokers lie at or after it and move by one zoomed
    // unit, 5 to 6 and 9 to 10.
    command(CTRL_F8);
    EXPECT_EQ(jokers(), (std::vector<int>{6, 10}));
    command(CTRL_F7);
    EXPECT_EQ(jokers(), (std::vector<int>{5, 9}));

    // Unzoomed, a delete in the Global view takes the whole cell; from the
    // Note view only the beat of the song position.
    zoom(false);
    // All three jokers share the cell 4 to 7. The Note view takes 6 alone, and the Global view
    // then takes 4 and 5 together.
    set_jokers({4, 5, 6});
    at(0, 6);
    ui.current_view = VIEW_NOTE;
    pass();
    command(key::CTRL_DEL);
    EXPECT_EQ(jokers(), (std::vector<int>{4, 5}));
    ui.current_view = VIEW_GLOBAL;
    pass();
    command(key::CTRL_DEL);
    EXPECT_TRUE(jokers().empty());
}

TEST_F(MarkerKeys, AltJWorksDuringAPassTheOtherJokerKeysWait) {
    const KeyCode alt_j = alt_letter('j');
    // The insert keys must change neither the list nor the display flag now, whereas Alt+J only
    // toggles the display and stays available.
    song.state.pass_mode = song::PASS_PLAY;
    at(0, 3);
    command(key::CTRL_INS);
    command('j', "\"i\"");
    EXPECT_TRUE(jokers().empty());
    EXPECT_FALSE(ui.show_jokers);
    command(alt_j);
    EXPECT_TRUE(ui.show_jokers);
    command(alt_j);
    EXPECT_FALSE(ui.show_jokers);
}

TEST_F(MarkerKeys, TwentySixJokersThenClearAllFreesThePlaces) {
    // One insert more than Jokers::MAX, each on its own beat; the list ends with 26 entries, so an
    // insert into a full list adds nothing.
    for (int b = 0; b < song::Jokers::MAX + 1; ++b) {
        at(0, b);
        command(key::CTRL_INS);
    }
    EXPECT_EQ(jokers().size(), 26u);
    command('j', "\"c\"");
    // A new insert after clear all proves that the places can be used again, not just that the
    // list looks empty.
    at(0, 40);
    command('j', "\"i\"");
    EXPECT_EQ(jokers(), std::vector<int>{40});
}

TEST_F(MarkerKeys, LoopMenuSetsTheTracksAndTheSongLength) {
    // The repeat count of 2 is stored next to the off bit, so switching the loop on has a count to
    // work with: 4 beats plus 2 times 2 make 8.
    song.slots[0].loops = song::LOOPS_OFF | 2;
    song.slots[0].looping_beat = 2;
    at(0, 0);
    EXPECT_EQ(command('l', "\"l\""), "");
    EXPECT_TRUE(song.slots[0].looping_on());
    EXPECT_EQ(song.state.song_length, 8);  // 4 beats, then beats 2..3 twice
    EXPECT_EQ(ui.redraw, REDRAW_PARTS);
    command('l', "\"f\"");
    for (int t = 0; t < song::TRACK_COUNT; ++t) EXPECT_FALSE(song.slots[t].looping_on()) << t;
    EXPECT_EQ(song.state.song_length, 4);
    command('l', "\"o\"");
    for (int t = 0; t < song::TRACK_COUNT; ++t) EXPECT_TRUE(song.slots[t].looping_on()) << t;

    at(0, 3);
    // Remembered to show that "s" sets the current track only, in contrast to "a" below, which
    // sets every slot.
    const auto other = song.slots[1].looping_beat;
    EXPECT_EQ(command('l', "\"s\""), "Looping beat set");
    EXPECT_EQ(song.slots[0].looping_beat, 3);
    EXPECT_EQ(song.slots[1].looping_beat, other);
    at(1, 1);
    EXPECT_EQ(command('l', "\"a\""), "Looping beat set");
    for (int t = 0; t < song::TRACK_COUNT; ++t) EXPECT_EQ(song.slots[t].looping_beat, 1) << t;
    EXPECT_EQ(command('l', "ESC"), "");
}

TEST_F(MarkerKeys, PunchMenuKeepsTheRangeInOrderAndShowsTheSwitch) {
    // Punch-in at 20 lies beyond the old punch-out of 10, so the out point is pushed to 21, one
    // beat after the in point.
    song.state.punch_in = 0;
    song.state.punch_out = 10;
    at(0, 20);
    command('u', "\"i\"");
    EXPECT_EQ(song.state.punch_in, 20);
    EXPECT_EQ(song.state.punch_out, 21);
    at(0, 30);
    command('u', "\"o\"");
    EXPECT_EQ(song.state.punch_out, 30);
    EXPECT_EQ(command('u', "\"u\""), "Punch on");
    // The switch shows as the case of one letter on row 1, capital for on.
    EXPECT_EQ(text(1, 62, 1), "P");
    EXPECT_EQ(command('u', "\"u\""), "Punch off");
    EXPECT_EQ(text(1, 62, 1), "p");
    // Not during a pass.
    song.state.pass_mode = song::PASS_PLAY;
    command('u', "\"u\"");
    EXPECT_FALSE(song.state.punch_on);
}

TEST_F(MarkerKeys, FilterMenuTellsTheKindsApartAndWorksDuringAPass) {
    // Case matters in this menu: "A" gives 1 and "a" gives 4. The second "c" sets a filter again
    // so that ENTER has something to clear.
    struct Case {
        const char* script;
        int filter;
    } cases[] = {{"\"n\"", 0}, {"\"A\"", 1}, {"\"c\"", 2}, {"\"p\"", 3}, {"\"a\"", 4}, {"\"b\"", 5},
                 {"\"t\"", 6}, {"\"x\"", 6}, {"\"f\"", FILTER_NONE}, {"\"c\"", 2}, {"ENTER", FILTER_NONE}};
    song.state.pass_mode = song::PASS_PLAY;
    for (const Case& c : cases) {
        command('f', c.script);
        EXPECT_EQ(ui.view_filter, c.filter) << c.script;
    }
    song.state.pass_mode = song::PASS_IDLE;
    song.recompute_summaries(0, song::MAX_BEATS - 1, 0, song::SUMMARY_ALL);
    command('f', "\"c\"");
    EXPECT_EQ(ui.redraw, REDRAW_PARTS);
    pass();
    EXPECT_EQ(grid(0).substr(0, 4), "--c-");  // only beat 2 holds a controller
}

TEST_F(MarkerKeys, PositionKeysMoveTheSongPosition) {
    // Unzoomed, RIGHT goes to the start of the next cell, 1 to 4, not 1 + 4. The Alt arrows move
    // 32 beats zoomed or not, while Ctrl+Right moves 4 zoomed and 32 unzoomed. BACKTAB with filter
    // 0 goes from 3 straight to 0, because beat 1 holds only the note's release.
    struct Case {
        KeyCode key;
        bool zoomed;
        int filter, from, to;
    } cases[] = {
        {key::RIGHT, true, FILTER_NONE, 1, 2},     {key::LEFT, true, FILTER_NONE, 1, 0},
        {key::LEFT, true, FILTER_NONE, 0, 0},      {key::RIGHT, false, FILTER_NONE, 1, 4},
        {key::HOME, false, FILTER_NONE, 9, 0},     {key::END, true, FILTER_NONE, 0, 4},
        {key::CTRL_RIGHT, true, FILTER_NONE, 0, 4}, {key::CTRL_RIGHT, false, FILTER_NONE, 0, 32},
        {key::ALT_RIGHT, true, FILTER_NONE, 0, 32}, {key::ALT_LEFT, false, FILTER_NONE, 40, 8},
        {key::TAB, true, 2, 0, 2},                 {key::TAB, true, 2, 2, 3},  // none later: one unit on
        {key::BACKTAB, true, 2, 3, 2},             {key::BACKTAB, true, 0, 3, 0},  // a note is its note-on
    };
    for (const Case& c : cases) {
        zoom(c.zoomed);
        ui.view_filter = c.filter;
        at(0, c.from);
        command(c.key);
        EXPECT_EQ(beat(), c.to) << "key " << c.key << " zoomed " << c.zoomed << " from " << c.from;
    }
    song.state.pass_mode = song::PASS_PLAY;
    zoom(true);
    at(0, 1);
    command(key::RIGHT);
    EXPECT_EQ(beat(), 1);  // the engine owns the position during a pass
}

TEST_F(MarkerKeys, CtrlCRejoinsASplitNoteAtTheCurrentBeat) {
    // The first part ends on tick 191 of beat 0 and the same pitch starts again on tick 0 of beat
    // 1. Rejoining drops that pair and keeps the first velocity, 64, and the final release.
    testing::set_track(song, 2, "b0 | 0:90 3C 64 | 191:80 3C 40 | b1 | 0:90 3C 40 | 96:80 3C 40 | b2 | end");
    at(2, 1);
    EXPECT_EQ(command(ctrl::C), "beat continuity ok for current beat");
    EXPECT_EQ(cells(2), "b0 | 0:90 3C 64 | b1 | 96:80 3C 40 | b2 | end");
    expect_sound(2);
    at(2, 7);  // beyond the end: nothing to rejoin
    EXPECT_EQ(command(ctrl::C), "beat continuity ok for current beat");
    at(9, 0);  // no data
    EXPECT_EQ(command(ctrl::C), "Unable to beat-continue");
}

}  // namespace
}  // namespace seq::ui
