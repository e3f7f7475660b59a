// The Track menu (t) and the beat commands at the cursor (i, d, Ins, Del).
#include "seq/edit/track_commands.h"
#include "seq/ui/dispatch_edit.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Each hot letter here is a case of track_command; the two have to change together.
constexpr std::string_view TRACK_MENU = "Track: $ins $del - $copy $kut $paste $join $erase $mark";

edit::EditResult track_command(UiContext& c, KeyCode key) {
    song::Song& song = c.song;
    switch (key) {
    case 'i': return edit::track_insert(song, c.ui.solo_track);
    case 'd': return edit::track_delete(song, c.ui.solo_track);
    case 'c': return edit::track_copy(song);
    case 'k': return edit::track_cut(song);
    case 'p': return edit::track_paste(song);
    case 'j': return edit::track_join(song);
    case 'e': return edit::track_erase(song);
    case 'm': return edit::track_mark(song);
    // A key that is no command gives a default EditResult, which track_menu hands to show_result
    // like any other.
    default: return {};
    }
}

void insert_beats(UiContext& c) {
    // The cursor is taken before the prompts, because its unit sets the largest count allowed; the
    // same position is then used for the edit.
    const edit::EditCursor at = edit_cursor(c);
    int n = 1;
    if (!ask_count(c, "Number of beats/measures to insert=", n, edit::beats_prompt_max(at.unit))) return;
    c.screen.clear_line(MESSAGE_ROW);
    const KeyCode answer = c.prompts.ask_key("Cut notes ? (y/N)");
    c.messages.clear_message();
    // Nothing has been inserted yet, so Esc at this second question still cancels the whole
    // command. Of the other answers only 'Y' cuts the notes; the rest insert without cutting.
    if (answer == key::ESC) return;
    show_result(c, edit::beats_insert(c.song, at, n, answer == 'Y'));
}

void delete_beats(UiContext& c) {
    const edit::EditCursor at = edit_cursor(c);
    int n = 1;
    if (!ask_count(c, "Number of beats/measures to delete=", n, edit::beats_prompt_max(at.unit))) return;
    show_result(c, edit::beats_delete(c.song, at, n));
}

}  // namespace

void track_menu(UiContext& c) {
    if (!c.idle()) return;
    const KeyCode k = menu_choice(c, 't', TRACK_MENU);
    show_result(c, track_command(c, k));
    // Insert, delete and paste change the settings of the current slot.
    select_track(c, true);
    edited(c);
}

bool beat_key(UiContext& c, KeyCode key) {
    if (key != 'i' && key != 'd' && key != key::INS && key != key::DEL) return false;
    // These four keys belong to this function even when it cannot act, so a busy context uses them
    // up without any edit.
    if (!c.idle()) return true;
    switch (key) {
    case 'i':
        // The letter stays marked on the command menu while the prompts run. insert_beats and
        // delete_beats return here on Esc too, so the mark is always taken off again.
        c.menus.select_hot('i', COMMAND_MENU_LINE);
        insert_beats(c);
        c.menus.unselect_hot(COMMAND_MENU_LINE);
        break;
    case 'd':
        c.menus.select_hot('d', COMMAND_MENU_LINE);
        delete_beats(c);
        c.menus.unselect_hot(COMMAND_MENU_LINE);
        break;
    case key::INS: show_result(c, edit::beat_insert_key(c.song, edit_cursor(c))); break;
    default: show_result(c, edit::beat_delete_key(c.song, edit_cursor(c))); break;
    }
    // This point is also reached after a cancelled prompt, unlike in block_command.
    edited(c);
    return true;
}

}  // namespace seq::ui
