// The time cursor, the increment, the track cursor, the grid and the Goto menu.
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Uses the overload that takes plain values and changes only the cursor it is given, so the limits
// can be checked without a song. The Navigation test below covers the overload that works on ctx.
TEST(TimeCursor, KeysMoveAsTheUnitAndIncrementSay) {
    // Each row gives a start position, the increment in ticks, the unit in beats and the position
    // expected. A beat has 192 ticks and beats end at 9999. HOME and END stay inside the unit:
    // from beat 5 with unit 4, END goes to beat (1 + 1) * 4 - 1 = 7, and to the last multiple of
    // the increment below 192, which is 144 for 48 and 128 for 64. The ALT keys move a whole unit
    // or not at all, and a refused move keeps the tick too. CTRL_END goes to the beat in last; the
    // other rows pass 0 there.
    struct Case {
        KeyCode key;
        int beat, tick, increment, unit, last;
        int to_beat, to_tick;
    } cases[] = {
        {key::LEFT, 3, 10, 48, 4, 0, 3, 0},    // 10 is no multiple of 48: only rounded
        {key::LEFT, 3, 0, 48, 4, 0, 2, 144},   // into the previous beat
        {key::LEFT, 0, 10, 48, 4, 0, 0, 0},
        {key::LEFT, 0, 0, 48, 4, 0, 0, 0},     // nothing before beat 0
        {key::RIGHT, 2, 144, 48, 4, 0, 3, 0},
        {key::RIGHT, 2, 150, 48, 4, 0, 3, 0},  // 198 - 192 = 6, rounded down
        {key::RIGHT, 9999, 144, 48, 4, 0, 9999, 144},
        {key::RIGHT, 9999, 100, 48, 4, 0, 9999, 144},
        {key::HOME, 7, 100, 48, 4, 0, 4, 0},
        {key::END, 5, 0, 48, 4, 0, 7, 144},
        {key::END, 5, 0, 1, 4, 0, 7, 191},
        {key::END, 5, 0, 64, 4, 0, 7, 128},
        {key::END, 9990, 0, 48, 48, 0, 9999, 144},  // (208 + 1) * 48 - 1 = 10031: clamped
        {key::END, 9999, 0, 48, 3, 0, 9999, 144},
        {key::CTRL_LEFT, 0, 50, 48, 4, 0, 0, 0},
        {key::CTRL_RIGHT, 9999, 50, 48, 4, 0, 9999, 0},
        {key::CTRL_HOME, 77, 50, 48, 4, 0, 0, 0},
        {key::CTRL_END, 3, 50, 48, 4, 9, 9, 144},
        {key::CTRL_END, 3, 50, 48, 4, -1, 0, 0},  // a track without cells
        {key::ALT_LEFT, 2, 50, 48, 4, 0, 2, 50},  // would go below 0: nothing moves
        {key::ALT_LEFT, 6, 50, 48, 4, 0, 2, 0},
        {key::ALT_RIGHT, 9998, 50, 48, 4, 0, 9998, 50},
        {key::ALT_RIGHT, 9995, 50, 48, 4, 0, 9999, 0},
    };
    for (const Case& c : cases) {
        TimeCursor cur{c.beat, c.tick};
        // The result says whether the key is a cursor key, not whether the cursor moved: LEFT at
        // 0:0 also returns true. Only a key such as 'x' below returns false.
        EXPECT_TRUE(move_time_cursor(c.key, cur, c.increment, c.unit, c.last)) << c.key;
        EXPECT_EQ(cur.beat, c.to_beat) << "key " << c.key << " from " << c.beat << ":" << c.tick;
        EXPECT_EQ(cur.tick, c.to_tick) << "key " << c.key << " from " << c.beat << ":" << c.tick;
    }
    TimeCursor cur{5, 5};
    EXPECT_FALSE(move_time_cursor('x', cur, 48, 4, 0));
}

class Navigation : public testing::ViewTest {};

TEST_F(Navigation, CtrlEndGoesToTheCurrentTracksLastBeat) {
    demo_song();
    song.state.current_track = 0;
    select_track(ctx, true);
    EXPECT_TRUE(move_time_cursor(ctx, key::CTRL_END));
    EXPECT_EQ(song.state.transport(), (song::SongPosition{9, 144}));
    // Only the index changes and select_track is not called again, so the last beat has to be
    // looked up from current_track at the moment of the key.
    song.state.current_track = 7;  // owns no cells
    EXPECT_TRUE(move_time_cursor(ctx, key::CTRL_END));
    EXPECT_EQ(song.state.transport(), (song::SongPosition{0, 0}));
}

TEST_F(Navigation, IncrementPromptsWriteTheTrack) {
    // A straight increment is 192 / divisor and a triplet one 128 / divisor, so "8" gives 24 and
    // "8t" gives 16. Divisor 0 stands for an increment of one tick. When ticks are typed, the
    // value becomes a step that a divisor can express: 13 turns into 12, which is 192 / 16.
    struct Case {
        bool by_divisions;
        const char* keys;
        int divisor;
        bool triplet;
        int increment;
    } cases[] = {
        {true, "\"12\" ENTER", 8, false, 24},
        {true, "\"8t\" ENTER", 8, true, 16},
        {true, "\"1\" ENTER", 0, false, 1},
        {true, "\"99\" ENTER", 64, false, 3},
        {true, "ESC", 4, false, 48},  // unchanged
        {false, "\"5\" ENTER", 32, true, 4},  // 4 is no multiple of 3: 128 / 32
        {false, "\"13\" ENTER", 16, false, 12},
        {false, "\"64\" ENTER", 2, true, 64},
        {false, "\"96\" ENTER", 2, false, 96},
        {false, "\"7\" ESC", 4, false, 48},
    };
    for (const Case& c : cases) {
        song::TrackHeader& h = song.slots[0];
        // Assigning the whole field also drops the triplet flag that an earlier row may have left,
        // so each row starts from a straight divisor of 4.
        h.unit_flags = c.by_divisions ? song::UNIT_BY_DIVISIONS : 0;
        h.increment_divisor = 4;
        keys(c.keys);
        set_increment(ctx);
        EXPECT_EQ(h.increment_divisor, c.divisor) << c.keys;
        EXPECT_EQ((h.unit_flags & song::UNIT_TRIPLETS) != 0, c.triplet) << c.keys;
        EXPECT_EQ(h.unit_flags & song::UNIT_BY_DIVISIONS, c.by_divisions ? 1 : 0) << c.keys;
        // Holds after ESC as well: the row before leaves 3 here, yet 48 is expected, so the
        // increment is worked out from the header even when the prompt is cancelled.
        EXPECT_EQ(ui.increment, c.increment) << c.keys;
    }
}

TEST_F(Navigation, TrackCursorClampsAndLoadsTheIncrement) {
    song.slots[5].increment_divisor = 8;
    // Tracks run from 0 to 39 and a move past either end stops there. CTRL_DOWN goes five tracks,
    // from 10 to 15, and is cut short from 37 to 39.
    struct Case {
        int from;
        KeyCode key;
        int to;
    } cases[] = {
        {0, key::UP, 0},        {0, key::DOWN, 1},       {39, key::DOWN, 39},   {20, key::PGUP, 0},
        {20, key::PGDOWN, 39},  {2, key::CTRL_UP, 0},    {37, key::CTRL_DOWN, 39}, {10, key::CTRL_DOWN, 15},
    };
    for (const Case& c : cases) {
        song.state.current_track = c.from;
        EXPECT_TRUE(track_cursor_key(ctx, c.key));
        EXPECT_EQ(song.state.current_track, c.to) << c.from << " key " << c.key;
    }
    song.state.current_track = 4;
    // Here PGDOWN means one track, while track_cursor_key takes it from 20 to the end of the list.
    // Reaching track 5 must also load its divisor of 8, hence the increment 192 / 8 = 24.
    EXPECT_TRUE(track_page_key(ctx, key::PGDOWN));
    EXPECT_EQ(song.state.current_track, 5);
    EXPECT_EQ(ui.increment, 24);
    EXPECT_TRUE(track_page_key(ctx, key::CTRL_PGUP));
    EXPECT_EQ(song.state.current_track, 0);
    EXPECT_FALSE(track_page_key(ctx, key::UP));
}

TEST_F(Navigation, ApplyGridRoundsBlockAndPunchToTheUnit) {
    song.state.beats_per_measure = 3;
    // With three beats to a measure the block grows outwards, 5 down to 3 and 10 up to 12, so no
    // selected beat is lost. Both punch points go down: 7 and 8 would each become 6.
    song.state.selection.begin_beat = 5;
    song.state.selection.end_beat = 10;
    song.state.punch_in = 7;
    song.state.punch_out = 8;
    ui.grid_flags = GRID_MEASURES;
    apply_grid(ctx);
    EXPECT_EQ(song.state.selection.begin_beat, 3);
    EXPECT_EQ(song.state.selection.end_beat, 12);
    EXPECT_EQ(song.state.punch_in, 6);
    EXPECT_EQ(song.state.punch_out, 7);  // they met: out is one beat later
    EXPECT_EQ(ui.unit, 3);
    EXPECT_EQ(ui.grid_step, 3);
    EXPECT_EQ(ui.time_mode, TIME_MEASURES);

    // Zoomed: one beat per cell, nothing rounded; a cleared block stays cleared.
    song.state.selection.clear();
    // The first apply_grid left 6, a multiple of 3 that would hide any rounding, so an uneven beat
    // is set again.
    song.state.punch_in = 7;
    ui.grid_flags = GRID_MEASURES | GRID_ZOOMED;
    apply_grid(ctx);
    EXPECT_EQ(ui.grid_step, 1);
    EXPECT_EQ(song.state.punch_in, 7);
    EXPECT_EQ(song.state.selection.begin_beat, song::BlockSelection::CLEARED_BEGIN);

    // Each tick count divides 192, so a beat fills a whole number of columns. Unit 4 at 12 ticks
    // takes 4 * 192 / 12 = 64 columns, and unit 37 at 96 ticks takes 74.
    struct Tpc {
        int unit, ticks;
    } tpc[] = {{1, 3}, {2, 6}, {3, 8}, {4, 12}, {6, 16}, {8, 24}, {12, 32}, {16, 48}, {24, 64}, {37, 96}, {48, 192}};
    for (const Tpc& t : tpc) EXPECT_EQ(ticks_per_column_for(t.unit), t.ticks) << t.unit;
}

TEST_F(Navigation, GotoMenuTakesItsBeats) {
    demo_song();
    song.state.selection.begin_beat = 12;
    song.state.selection.end_beat = 20;
    song.state.punch_in = 30;
    song.state.punch_out = 40;
    song.state.jokers.add(50);
    song.state.jokers.add(60);
    song.state.current_track = 1;  // looping from beat 4
    struct Case {
        const char* keys;
        int beat;
    } cases[] = {
        {"b", 12}, {"e", 20}, {"i", 30}, {"o", 40}, {"l", 4}, {"j \"c\"", 60}, {"j \"a\"", 50}, {"x", 7}, {"ESC", 7},
    };
    for (const Case& c : cases) {
        // Beat 7 is none of the menu's targets, so a choice that does nothing can be told from one
        // that jumps.
        song.state.set_transport(7, 9);
        keys(c.keys);
        goto_menu(ctx);
        EXPECT_EQ(song.state.transport().beat, c.beat) << c.keys;
        EXPECT_EQ(trimmed(MESSAGE_ROW), "") << c.keys;
    }
    EXPECT_TRUE(ui.show_jokers);

    // An unset block end and a track that does not loop leave the beat alone.
    song.state.selection.clear();
    song.state.current_track = 0;
    for (const char* k : {"e", "b", "l"}) {
        song.state.set_transport(7, 0);
        keys(k);
        goto_menu(ctx);
        EXPECT_EQ(song.state.transport().beat, 7) << k;
    }
    // Only when idle.
    song.state.pass_mode = song::PASS_PLAY;
    // The punch-in is still at 30, so "i" has a valid target and only the pass mode can hold the
    // beat at 7.
    keys("i");
    goto_menu(ctx);
    EXPECT_EQ(song.state.transport().beat, 7);
}

}  // namespace
}  // namespace seq::ui
