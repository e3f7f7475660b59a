// The three track-list views of the fixture song, as whole screens.
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Draws the track-list views over the fixture song and compares whole screens, characters and
// attributes, with stored dumps. Each test sets its state before its single pass(), so the dump
// shows that state alone.
class Golden : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
    }
};

TEST_F(Golden, GlobalViewUnzoomed) {
    // Four beats share a cell, so beat 20 puts the cursor at column 36 and the selection covers
    // columns 32 and 33.
    song.state.set_transport(20, 0);
    song.state.current_track = 1;
    song.state.selection.block_track = 0;
    song.state.selection.begin_beat = 4;
    song.state.selection.end_beat = 8;
    pass();
    expect_golden("global_unzoomed");
}

TEST_F(Golden, GlobalViewZoomedWithLoopsJokersAndPunch) {
    ui.grid_flags = GRID_ZOOMED;
    // Must follow the change of grid_flags, so that the pass draws one beat per cell.
    apply_grid(ctx);
    ui.show_loops = true;
    ui.show_jokers = true;
    song.state.jokers.add(3);
    song.state.jokers.add(12);
    song.state.punch_on = true;
    song.state.punch_in = 2;
    song.state.punch_out = 6;
    song.state.set_transport(5, 30);
    song.state.current_track = 4;
    pass();
    expect_golden("global_zoomed");
}

TEST_F(Golden, VarView) {
    ui.current_view = VIEW_VAR;
    ui.var_column = 7;
    song.state.current_track = 1;
    pass();
    expect_golden("var");
}

TEST_F(Golden, FullView) {
    ui.current_view = VIEW_FULL;
    song.state.current_track = 1;
    pass();
    expect_golden("full");
}

}  // namespace
}  // namespace seq::ui
