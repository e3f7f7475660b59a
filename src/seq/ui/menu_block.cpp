// The Block menu (b) and its direct keys Alt+F1..F6.
#include "seq/ui/dispatch_edit.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Each letter after a "$" has its case in block_command, which the Alt keys share.
constexpr std::string_view BLOCK_MENU =
    "Block: $copy $paste $kut $over $join $del $wipe - $beg $end $zero $glide $size $trk - $manip";
constexpr int REPEAT_MAX = song::LAST_BEAT;

// A repeat prompt, then the paste, paste over or join it asks for; false
// when Esc cancelled it.
template <class Edit>
bool repeated(UiContext& c, std::string_view prompt, Edit edit) {
    int n = 1;
    if (!ask_count(c, prompt, n, REPEAT_MAX)) return false;
    // The cursor is read after the prompt, so the edit uses the position that holds once the count
    // is given.
    const edit::EditCursor at = edit_cursor(c);
    show_result(c, edit(c.song, at, n));
    return true;
}

}  // namespace

void block_menu(UiContext& c) {
    if (!c.idle()) return;
    const KeyCode k = menu_choice(c, 'b', BLOCK_MENU);
    block_command(c, k);
}

bool block_alt_key(UiContext& c, KeyCode key) {
    static constexpr char COMMANDS[] = "bekcpo";  // Alt+F1 .. Alt+F6
    // The offset from Alt+F1 indexes the string: Alt+F3 gives 2, hence 'k', the cut. Offsets from
    // 6 up are refused, which also keeps the closing null character out of reach.
    const int n = key - key::ALT_F1;
    if (n < 0 || n >= 6) return false;
    block_command(c, COMMANDS[n]);
    return true;
}

void block_command(UiContext& c, KeyCode key) {
    // Tested here as well as in block_menu, because the Alt keys come in directly.
    if (!c.idle()) return;
    song::Song& song = c.song;
    switch (key) {
    case 'c': show_result(c, edit::block_copy(song)); break;
    case 'p':
        // A cancelled prompt returns before edited is called; an edit that fails still goes on to
        // it.
        if (!repeated(c, "Repeat paste ", edit::block_paste)) return;
        break;
    case 'k': show_result(c, edit::block_cut(song)); break;
    case 'o':
        if (!repeated(c, "Repeat paste over ", edit::block_paste_over)) return;
        break;
    case 'j':
        if (!repeated(c, "Repeat join ", edit::block_join)) return;
        break;
    case 'd': show_result(c, edit::block_delete(song)); break;
    case 'w': show_result(c, edit::block_wipe(song)); break;
    case 'b': show_result(c, edit::block_begin(song, edit_cursor(c))); break;
    case 'e': show_result(c, edit::block_end(song, edit_cursor(c))); break;
    case 'z': show_result(c, edit::block_zero(song)); break;
    case 'g': show_result(c, edit::block_glide(song, edit_cursor(c))); break;
    case 's': {
        // The same unit serves the default and the resize, so the number shown and the number
        // typed count the same thing.
        const int unit = edit_cursor(c).unit;
        int size = edit::block_size_default(song, unit);
        if (!ask_count(c, "Size of block=", size, REPEAT_MAX)) return;
        show_result(c, edit::block_size(song, size, unit));
        break;
    }
    case 't': show_result(c, edit::block_translate(song, edit_cursor(c))); break;
    // The edited call below follows this menu too, even when it was left with Esc.
    case 'm': c.services.manip_menu(); break;
    default: return;  // any other key leaves the menu
    }
    edited(c);
}

}  // namespace seq::ui
