// What one display pass draws, and what it leaves alone.
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

class DisplayPass : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
    }
    int origin() const { return ui.drawn.origin; }
    // The grid column of the cursor on the ruler, -1 when none is lit.
    int cursor_column() const {
        for (int col = 31; col <= 78; ++col)
            if (attr(col, 4) == config.A_PARAMHI()) return col;
        return -1;
    }
};

// Each pass declares the rows a short terminal keeps: the track views their
// two header rows and the current track as the focus; a view that declares
// nothing keeps the frame's and shows its area from the top.
TEST_F(DisplayPass, ViewsDeclareTheirFixedRowsAndFocus) {
    song.state.current_track = 7;
    for (int view : {VIEW_GLOBAL, VIEW_VAR, VIEW_FULL}) {
        ui.current_view = view;
        ui.redraw = REDRAW_ALL;
        pass();
        EXPECT_EQ(screen.layout(), (ViewLayout{5, 5, 12, 1})) << "view " << view;
    }
    // The notes: their title rows stay, the edited line (line 0, row 6) is the focus.
    ui.current_view = VIEW_INFO;
    ui.redraw = REDRAW_ALL;
    pass();
    EXPECT_EQ(screen.layout(), (ViewLayout{6, 5, 6, 1}));
    ui.current_view = VIEW_LOOK;
    ui.redraw = REDRAW_ALL;
    pass();
    EXPECT_EQ(screen.layout(), (ViewLayout{3, 5, -1, 1}));
}

TEST_F(DisplayPass, OriginPagesAheadDuringPlaybackAndBackWhenIdle) {
    pass();
    song.state.pass_mode = song::PASS_PLAY;
    song.state.set_transport(179, 0);  // cell 44: still shown
    pass();
    EXPECT_EQ(origin(), 0);
    song.state.set_transport(180, 5);
    pass();
    EXPECT_EQ(origin(), 160);  // the largest multiple of 32 not above 180 - 16
    EXPECT_EQ(cursor_column(), 31 + 5);
    EXPECT_EQ(text(3, 31, 4), "0040");  // cell numbers follow the origin

    // Playing does not page back; idle does, once the cursor is left of cell 4.
    song.state.set_transport(170, 0);
    pass();
    EXPECT_EQ(origin(), 160);
    song.state.pass_mode = song::PASS_IDLE;
    song.state.set_transport(176, 0);
    pass();
    EXPECT_EQ(origin(), 160);
    song.state.set_transport(172, 0);
    pass();
    EXPECT_EQ(origin(), 0);
    EXPECT_EQ(cursor_column(), 31 + 43);
}

TEST_F(DisplayPass, MovingTheCursorRedrawsOnlyTheCursor) {
    song.state.current_track = 0;
    pass();
    const int row0 = track_row(0);
    EXPECT_EQ(attr(31, row0), config.A_PARAMHI());
    // Scribble on another row: a cursor move must not redraw it.
    screen.put_char_at('#', 40, track_row(6));
    song.state.set_transport(8, 0);
    pass();
    EXPECT_EQ(text(track_row(6), 40, 1), "#");
    EXPECT_EQ(attr(31, row0), config.A_STEP());  // the saved attribute is back
    EXPECT_EQ(attr(31, 4), config.A_GEN());
    EXPECT_EQ(attr(33, row0), config.A_PARAMHI());
    EXPECT_EQ(cursor_column(), 33);

    // A track change moves the number highlight.
    song.state.current_track = 1;
    pass();
    EXPECT_EQ(attr(1, row0), config.A_GEN());
    EXPECT_EQ(attr(1, track_row(1)), config.A_PARAMHI());
    EXPECT_EQ(attr(33, row0), config.A_GEN());
    EXPECT_EQ(attr(33, track_row(1)), config.A_PARAMHI());
    EXPECT_EQ(text(track_row(6), 40, 1), "#");

    // track_dirty redraws the current row only.
    screen.put_char_at('#', 40, track_row(1));
    ui.track_dirty = true;
    pass();
    EXPECT_EQ(text(track_row(1), 40, 1), ".");
    EXPECT_EQ(text(track_row(6), 40, 1), "#");
    EXPECT_EQ(attr(33, track_row(1)), config.A_PARAMHI());

    // A full redraw clears the scribble.
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(text(track_row(6), 40, 1), ".");
    EXPECT_EQ(ui.redraw, REDRAW_NONE);
}

TEST_F(DisplayPass, GridRowsFollowTheFilterAndTheLoops) {
    struct Case {
        const char* name;
        int filter;
        bool zoomed, show_loops;
        int track;
        const char* row;
    } cases[] = {
        {"programs only", 3, false, false, 0, "-p-<"},
        {"notes", 0, false, false, 0, "n-n<"},  // beats 4..7 hold a program only
        {"zoomed end bar", FILTER_NONE, true, false, 0, "\xFE\xFE-\xFE-\xFE--\xFE\xFE|."},
        {"loop marks", FILTER_NONE, true, false, 1, "\xFE\xFE\xFE\xFE\xFE\xFE\xFE-|...L...L..."},
        {"shown loops", FILTER_NONE, true, true, 1, "\xFE\xFE\xFE\xFEL\xFE\xFE-L...L...L..."},
        {"loop after the end", FILTER_NONE, true, false, 4, "-\xFE\xFE-|..."},
        {"muted", FILTER_NONE, false, false, 2, "M..."},
        {"archived", FILTER_NONE, false, false, 3, "A..."},
        {"no data", FILTER_NONE, false, false, 9, "...."},
    };
    for (const Case& c : cases) {
        ui.view_filter = c.filter;
        ui.grid_flags = c.zoomed ? GRID_ZOOMED : 0;
        ui.show_loops = c.show_loops;
        apply_grid(ctx);
        ui.redraw = REDRAW_ALL;
        pass();
        const std::string want = c.row;
        EXPECT_EQ(grid(c.track).substr(0, want.size()), want) << c.name;
    }
    // Loop marks: counted repetitions in A_GLOOP, the loop's own span in A_GSPEC.
    ui.grid_flags = GRID_ZOOMED;
    ui.show_loops = true;
    apply_grid(ctx);
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(attr(31 + 4, track_row(1)), config.A_GSPEC());
    EXPECT_EQ(attr(31 + 8, track_row(1)), config.A_GSPEC());
    EXPECT_EQ(attr(31 + 12, track_row(1)), config.A_GLOOP());
    EXPECT_EQ(attr(31 + 16, track_row(1)), config.A_GLOOP());
    EXPECT_EQ(grid(1).substr(17), std::string(31, '.'));  // nothing after the last repetition
}

TEST_F(DisplayPass, LoopMarksBeforeTheOriginStillCount) {
    // Endless loop over beats 4..7 of the Bass, shown from beat 32: marks every 4 beats.
    song.slots[1].loops = song::LOOPS_ENDLESS;
    ui.grid_flags = GRID_ZOOMED;
    apply_grid(ctx);
    song.state.set_transport(40, 0);
    song.state.pass_mode = song::PASS_PLAY;
    ui.drawn.origin = 32;
    ui.drawn.beat = 40;
    ui.recompute_origin = false;
    pass();
    EXPECT_EQ(origin(), 32);
    EXPECT_EQ(grid(1).substr(0, 9), "L...L...L");
    // Two repetitions end at beat 16: nothing from 32 on.
    song.slots[1].loops = 2;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(grid(1), std::string(48, '.'));
}

TEST_F(DisplayPass, SelectionAndPunchStayInsideTheGrid) {
    song::BlockSelection& sel = song.state.selection;
    sel.block_track = 0;
    pass();
    // Unset: nothing selected anywhere on the row.
    for (int col = 31; col <= 78; ++col) EXPECT_NE(attr(col, track_row(0)), config.A_GSEL()) << col;

    sel.begin_beat = 4;
    sel.end_beat = 9000;  // far beyond the track and the grid: up to the track's end
    song.state.punch_on = true;
    song.state.punch_in = 8;
    song.state.punch_out = 5000;
    song.state.current_track = 3;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_NE(attr(31, track_row(0)), config.A_GSEL());
    EXPECT_EQ(attr(32, track_row(0)), config.A_GSEL());
    EXPECT_EQ(attr(33, track_row(0)), config.A_GSEL());  // beats 8..11 hold the end at 10
    EXPECT_NE(attr(34, track_row(0)), config.A_GSEL());
    EXPECT_EQ(text(4, 33, 1), "i");
    EXPECT_EQ(attr(33, 4), config.A_GPUNCH());
    EXPECT_EQ(text(4, 31, 48).find('o'), std::string::npos);
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
    EXPECT_EQ(text(4, 79, 1), "\xB3");

    // begin after end: only the two cells.
    sel.begin_beat = 8;
    sel.end_beat = 0;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(attr(31, track_row(0)), config.A_GSEL());
    EXPECT_NE(attr(32, track_row(0)), config.A_GSEL());
    EXPECT_EQ(attr(33, track_row(0)), config.A_GSEL());
}

TEST_F(DisplayPass, RecordingMarksTheTakeOnItsTrack) {
    song.state.pass_mode = song::PASS_RECORD;
    services.window = {1, 8, 16};
    song.state.set_transport(8, 0);
    song.state.current_track = 1;
    pass();
    EXPECT_EQ(grid(1).substr(0, 6), "\xFE\xFERLL.");
    EXPECT_EQ(attr(33, track_row(1)), config.A_PARAMHI());  // under the cursor
    song.state.set_transport(12, 0);
    pass();
    EXPECT_EQ(attr(33, track_row(1)), config.A_GREC());
    song.state.punch_on = true;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_EQ(grid(1).substr(0, 6), "\xFE\xFERRL.");
    EXPECT_EQ(trimmed(47), "mute solo - zoom vfil *Center");
}

TEST_F(DisplayPass, VarViewShowsPassMenuAndLoopCounts) {
    ui.current_view = VIEW_VAR;
    song.slots[0].loops = song::LOOPS_OFF | 7;  // looping off: shown as 00
    pass();
    EXPECT_EQ(text(track_row(0), 59, 2), "00");
    EXPECT_EQ(text(track_row(4), 59, 2), "hi");
    EXPECT_EQ(trimmed(47), "mute solo arch - name port ch prg vol bal k+ v+ dly goto xloop filt ibank");
    song.state.pass_mode = song::PASS_PLAY;
    ui.redraw = REDRAW_ALL;
    pass();
    EXPECT_EQ(trimmed(47), "mute solo - name prg vol bal k+ v+ dly goto xloop filt ibank");

    // The column cursor: the track number and the column's cells.
    ui.var_column = 5;
    song.state.current_track = 2;
    pass();
    EXPECT_EQ(attr(31, track_row(2)), config.A_PARAMHI());
    EXPECT_EQ(attr(33, track_row(2)), config.A_PARAMHI());
    EXPECT_EQ(attr(34, track_row(2)), config.A_GEN());
    EXPECT_EQ(attr(1, track_row(2)), config.A_PARAMHI());
    EXPECT_EQ(attr(4, track_row(0)), config.A_GEN());  // the old cursor is gone
    EXPECT_EQ(attr(1, track_row(0)), config.A_GEN());
}

TEST_F(DisplayPass, FullViewRenamesAndResetsTheColumn) {
    ui.current_view = VIEW_FULL;
    ui.var_column = 9;
    pass();
    EXPECT_EQ(ui.var_column, VAR_COLUMN_NAME);
    song.state.current_track = 1;
    keys("^Y \"Walking bass\" ENTER");
    key('n');
    pass();
    EXPECT_STREQ(song.slots[1].name, "Walking bass");
    EXPECT_EQ(trimmed(track_row(1)), "01 Walking bass");
    EXPECT_EQ(attr(78, track_row(1)), config.A_PARAMHI());
    keys("\"x\" ENTER");
    song.state.current_track = 9;  // no data: no prompt
    key(key::ENTER);
    EXPECT_EQ(song.slots[9].name[0], '\0');
    key(key::LEFT);
    EXPECT_EQ(ui.current_view, VIEW_VAR);
}

// The Full view's arrows switch to the Var view from the view's own keys: the
// whole redraw is asked at once, so a key typed right after it (a macro, a
// script) still reaches the Var view.
TEST_F(DisplayPass, FullViewArrowSwitchLosesNoFollowingKey) {
    ui.current_view = VIEW_FULL;
    pass();
    key(key::RIGHT);
    EXPECT_EQ(ui.current_view, VIEW_VAR);
    EXPECT_EQ(ui.redraw, REDRAW_ALL);
    pass();
    EXPECT_EQ(trimmed(VIEW_FIRST_ROW, 31).substr(0, 8), "vol bal ");
    key(key::DOWN);
    EXPECT_EQ(song.state.current_track, 1) << "the key after the switch moved the cursor";
}

TEST_F(DisplayPass, ViewSwitchRedrawsWholeAndMarksTheViewMenu) {
    pass();
    key('V');
    EXPECT_EQ(ui.redraw, REDRAW_ALL);
    pass();
    EXPECT_EQ(ui.drawn.view, VIEW_VAR);
    EXPECT_EQ(menus.marked_column(VIEW_MENU_LINE), 14);  // the V of "$Var"
    EXPECT_EQ(attr(14, 46), config.A_MENUHISEL());
    key('L');  // a view without a command menu: the old menu goes
    pass();
    EXPECT_EQ(trimmed(3), "LOOK VIEW");
    EXPECT_EQ(trimmed(47), "");
    EXPECT_EQ(ui.drawn.view, VIEW_LOOK);
}

TEST_F(DisplayPass, StatusFieldsAndOverflow) {
    services.overflow = true;
    song.state.pass_mode = song::PASS_PLAY;
    song.state.current_tempo = 97;
    song.state.set_transport(9, 5);
    ui.time_mode = TIME_MEASURES;
    pass();
    EXPECT_EQ(trimmed(MESSAGE_ROW), "KOLM midi buffer overflow: resetting...");
    EXPECT_EQ(text(1, 47, 3), "097");
    EXPECT_EQ(text(1, 22, 18), "m-04 \x1A 0002:01:005");
}

TEST_F(DisplayPass, PendingSummariesWaitOutsideTheGlobalView) {
    // Beats whose summaries were never computed, as a take leaves them.
    auto stale = [&](int t) {
        for (song::EventCell* c = song.slots[static_cast<std::size_t>(t)].events; !c->is_end_mark(); ++c)
            if (c->is_beat_mark()) c->set_beat_summary(0);
    };
    auto summary0 = [&](int t) { return song.slots[static_cast<std::size_t>(t)].events[1].beat_summary(); };
    stale(0);
    stale(1);
    ui.current_view = VIEW_VAR;
    ui.pending_summaries = {0, 1};
    pass();
    EXPECT_NE(summary0(0), 0);  // the older one is done now
    EXPECT_EQ(summary0(1), 0);
    EXPECT_EQ(ui.pending_summaries[0], 1);
    ui.current_view = VIEW_GLOBAL;
    pass();
    EXPECT_NE(summary0(1), 0);
    EXPECT_EQ(ui.pending_summaries[0], -1);
}

}  // namespace
}  // namespace seq::ui

namespace seq::ui {
namespace {

class DisplayLoop : public testing::ViewTest {};

TEST_F(DisplayLoop, PassesUntilTheRunningFlagFalls) {
    demo_song();
    frame();
    std::atomic<bool> running{true};
    int yields = 0;
    display.display_loop(running, [&] {
        if (++yields == 3) running = false;
        song.state.set_transport(yields * 4, 0);
    });
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(display.snapshot().beat, 8);  // the third pass saw the second move
    EXPECT_EQ(ui.drawn.beat, 8);
}

TEST_F(DisplayLoop, LeavingTheInfoViewClearsItsMessageLine) {
    ui.current_view = VIEW_INFO;
    pass();
    messages.show_message("notes", MESSAGE_KEEP, config.A_GEN());
    key(key::ESC);
    pass();
    EXPECT_EQ(ui.current_view, VIEW_GLOBAL);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
}

}  // namespace
}  // namespace seq::ui

#include "seq/ui/ui.h"

namespace seq::ui {
namespace {

TEST(UiObject, DrawsAndDispatchesAsOne) {
    song::Song song;
    ASSERT_TRUE(song.pool.pool_create(song::POOL_RESERVED_BYTES + 64 * song::POOL_BYTES_PER_BLOCK));
    ASSERT_TRUE(song.init_slots());
    shared::config::ConfigBlock config = shared::config::shipped_config();
    shared::screen::Screen screen;
    platform::term::ScriptedKeySource keys{{}, nullptr};
    shared::screen::Keyboard keyboard{keys};
    UiServices services;
    Ui ui(song, config, screen, keyboard, services);
    draw_frame(ui.context);
    ui.display.display_pass();
    ui.dispatcher.dispatch_key('V', song::PASS_IDLE);
    ui.display.display_pass();
    EXPECT_EQ(ui.state.drawn.view, VIEW_VAR);
    EXPECT_EQ(platform::term::row_text(screen.surface(), 3).substr(0, 10), "│tk name");
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
}

}  // namespace
}  // namespace seq::ui
