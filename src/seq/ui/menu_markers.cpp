// Jokers (j and the direct keys), the Loop (l) and Punch (u) menus and the
// event filter (f).
#include <algorithm>

#include "seq/edit/markers.h"
#include "seq/ui/dispatch_edit.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr std::string_view JOKER_MENU = "Jokers: $ins $del - $next $previous - $rightTrans $leftTrans - $clearAll";
// The hot letter may stand inside a word where the first one is taken: "$onall" answers to 'o',
// "o$ffall" to 'f' and "set$all" to 'a'. Letters must stay unique within a menu.
constexpr std::string_view LOOP_MENU = "Loop: $l(on/off) $onall o$ffall point($set set$all)";
constexpr std::string_view PUNCH_MENU = "Punch: $in $out $u(on/off)";
constexpr std::string_view FILTER_MENU = "visu filter: $note poly$Aft $ctrl $prog $aft $bend $tempo - no$filter";

// An empty position, when there is no joker to go to, leaves the transport where it is.
void go_to(UiContext& c, const std::optional<song::SongPosition>& p) {
    if (p) c.song.state.set_transport(p->beat, p->tick);
}

// One joker command by its menu letter; false for a key that is none.
bool joker_command(UiContext& c, KeyCode key, bool note_view) {
    song::SongState& st = c.song.state;
    // One cursor unit is the step for next, right and left, and for a delete outside the Note
    // view.
    const int step = edit_cursor(c).unit;
    switch (key) {
    case 'i': edit::joker_insert(st); break;
    // The unit of a delete: one beat when zoomed in or from the Note view.
    case 'd': edit::joker_delete(st, note_view ? 1 : step); break;
    case 'n': go_to(c, edit::joker_next(st, step)); break;
    case 'p': go_to(c, edit::joker_previous(st)); break;
    case 'r': edit::joker_right(st, step); break;
    case 'l': edit::joker_left(st, step); break;
    case 'c': edit::joker_clear(st); break;
    default: return false;
    }
    // A command that inserts, deletes, moves or looks for jokers turns their display on so that
    // its effect can be seen. Clearing them leaves the display setting alone.
    if (key != 'c') c.ui.show_jokers = true;
    // The maximum keeps a stronger redraw that was already asked for; a plain assignment could
    // lower it.
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
    return true;
}

}  // namespace

bool joker_key(UiContext& c, KeyCode key, bool note_view) {
    // The toggle is tested before idle() because it changes the display only and leaves the song
    // alone.
    if (key == alt_letter('j')) {
        c.ui.show_jokers = !c.ui.show_jokers;
        c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
        return true;
    }
    // The direct keys are turned into menu letters, so joker_command stays the one place that
    // carries them out.
    KeyCode command = 0;
    switch (key) {
    case key::CTRL_INS: command = 'i'; break;
    case key::CTRL_DEL: command = 'd'; break;
    case key::CTRL_F1 + 5: command = 'n'; break;  // Ctrl+F6
    case key::CTRL_F1 + 4: command = 'p'; break;  // Ctrl+F5
    case key::CTRL_F1 + 7: command = 'r'; break;  // Ctrl+F8
    case key::CTRL_F1 + 6: command = 'l'; break;  // Ctrl+F7
    default: return false;
    }
    // While the context is busy the key does nothing, but it is still reported as used, so the
    // caller does not try it elsewhere.
    if (c.idle()) joker_command(c, command, note_view);
    return true;
}

void joker_menu(UiContext& c) {
    if (!c.idle()) return;
    // Esc or a letter without a command makes joker_command return false before any change, so the
    // result needs no test here.
    joker_command(c, menu_choice(c, 'j', JOKER_MENU), false);
}

void loop_menu(UiContext& c) {
    if (!c.idle()) return;
    song::Song& song = c.song;
    switch (menu_choice(c, 'l', LOOP_MENU)) {
    case 'l': edit::loop_toggle(song); break;
    case 'o': edit::loop_all(song, true); break;
    case 'f': edit::loop_all(song, false); break;
    case 's': show_result(c, edit::loop_set(song, edit_cursor(c))); break;
    case 'a': show_result(c, edit::loop_set_all(song, edit_cursor(c))); break;
    // Leaving here skips the redraw, as nothing has changed.
    default: return;
    }
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

void punch_menu(UiContext& c) {
    if (!c.idle()) return;
    song::SongState& st = c.song.state;
    switch (menu_choice(c, 'u', PUNCH_MENU)) {
    // Only the beat of the cursor counts; its tick is ignored, since punch points are whole beats.
    case 'i': edit::punch_set_in(st, edit_cursor(c).beat); break;
    case 'o': edit::punch_set_out(st, edit_cursor(c).beat); break;
    case 'u':
        show_result(c, edit::punch_toggle(st));
        // The status is drawn from punch_on after the toggle, not from an assumed new value, so it
        // shows the state the song really has.
        c.status.show_punch(st.punch_on);
        break;
    default: return;
    }
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

void filter_menu(UiContext& c) {
    // Works during a pass too; 'A' and 'a' are two kinds.
    const int filter = edit::filter_for_key(menu_choice(c, 'f', FILTER_MENU, true), c.ui.view_filter);
    // A choice that gives the filter already in use ends here and costs no redraw.
    if (filter == c.ui.view_filter) return;
    c.ui.view_filter = filter;
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

}  // namespace seq::ui
