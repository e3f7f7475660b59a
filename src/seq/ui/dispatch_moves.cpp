// The Global view's keys that move the song position.
#include "seq/edit/markers.h"
#include "seq/ui/dispatch_edit.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Writes move only when it returns true; for other keys the caller's value stays as it was.
bool move_of(KeyCode key, edit::GlobalMove& move) {
    using edit::GlobalMove;
    switch (key) {
    case key::TAB: move = GlobalMove::tab; return true;
    case key::BACKTAB: move = GlobalMove::shift_tab; return true;
    case key::HOME: move = GlobalMove::home; return true;
    case key::LEFT: move = GlobalMove::left; return true;
    case key::RIGHT: move = GlobalMove::right; return true;
    case key::END: move = GlobalMove::end; return true;
    case key::CTRL_LEFT: move = GlobalMove::ctrl_left; return true;
    case key::CTRL_RIGHT: move = GlobalMove::ctrl_right; return true;
    case key::ALT_LEFT: move = GlobalMove::alt_left; return true;
    case key::ALT_RIGHT: move = GlobalMove::alt_right; return true;
    default: return false;
    }
}

}  // namespace

// Returns true for every position key, even when a pass makes it do nothing, so that the caller
// can treat it as handled. False means the key is not a move.
bool position_key(UiContext& c, KeyCode key) {
    edit::GlobalMove move{};
    if (!move_of(key, move)) return false;
    // During a pass the engine owns the position.
    if (!c.idle()) return true;
    const int unit = edit_cursor(c).unit;  // brings the grid up to date
    // Built only after edit_cursor has run, since ui.unit and the zoom flag are read here and must
    // belong to the same grid as unit.
    const edit::MoveGrid grid{unit, c.ui.unit, (c.ui.grid_flags & GRID_ZOOMED) != 0};
    song::SongState& st = c.song.state;
    const song::SongPosition to =
        edit::global_move(c.song, move, st.transport(), c.current_track(), grid, c.ui.view_filter);
    // Beat and tick are handed over in one call, so the position is not left half changed.
    st.set_transport(to.beat, to.tick);
    return true;
}

}  // namespace seq::ui
