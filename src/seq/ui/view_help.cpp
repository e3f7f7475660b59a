// The Help view: the help file, scrolled line by line.
#include <algorithm>
#include <cstdio>

#include "platform/files/data_files.h"
#include "seq/files/text_file.h"
#include "seq/files/text_slot.h"
#include "seq/ui/message_tables.h"
#include "seq/ui/text_lines.h"
#include "seq/ui/text_views.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int ERROR_LOADING = 22;
constexpr int ERROR_FILE_TOO_BIG = 32;
constexpr int INFO_HELP_LOADED = 83;
constexpr int STATUS_COLUMN = 15;
constexpr int PAGE_LINES = 20;

// Fills the listing slot and resets the scroll position.
void load_help(UiContext& c) {
    HelpViewState& st = c.ui.help;
    files::clear_slot_text(c.song, song::SLOT_LISTING);
    // The file as named, else the same name among the shipped files.
    const std::optional<std::string> path = platform::files::find_data_file(c.services.help_file());
    // A file that cannot be found is reported in the same way as one that cannot be read.
    const int r = path ? files::read_text_file(c.song, song::SLOT_LISTING, 0, *path) : files::TEXT_UNREADABLE;
    if (r == files::TEXT_UNREADABLE)
        c.messages.show_error(ERROR_LOADING);
    else if (r == files::TEXT_SLOT_FULL)
        c.messages.show_error(ERROR_FILE_TOO_BIG);
    else
        c.messages.show_info(INFO_HELP_LOADED);
    // Set after a failure too, so full redraws do not try again and repeat the error until
    // release_help_text clears it.
    st.loaded = true;
    st.line_count = files::count_lines(files::slot_text(c.song, song::SLOT_LISTING)) + 1;
    st.first_shown = 0;
    st.drawn_first = -1;
}

}  // namespace

// Loads the text on the first full redraw and later draws again when the scroll position has
// changed or a redraw is asked for.
void draw_help_view(UiContext& c, int redraw) {
    HelpViewState& st = c.ui.help;
    Screen& s = c.screen;
    // Short terminals: the title and the line field stay; the text shows from its first row.
    declare_view_rows(c, TEXT_FIRST_ROW - VIEW_FIRST_ROW, TEXT_FIRST_ROW);
    if (redraw == REDRAW_ALL) {
        if (!st.loaded) load_help(c);
        clear_view(c, "HELP VIEW", 2);
        s.set_pos(STATUS_COLUMN, VIEW_FIRST_ROW);
        s.put_text("Line     Size");
        // The first shown line is never negative, so -1 cannot match it and the text is drawn.
        st.drawn_first = -1;
    }
    if (st.first_shown == st.drawn_first && redraw == REDRAW_NONE) return;
    const std::string_view text = files::slot_text(c.song, song::SLOT_LISTING);
    char buf[32];
    // Lines are counted from 0 inside and shown from 1.
    std::snprintf(buf, sizeof buf, "%03d:%03d", st.first_shown + 1, st.line_count);
    s.set_current_attr(c.config.A_GEN());
    s.set_pos(STATUS_COLUMN, VIEW_FIRST_ROW + 1);
    s.put_text(buf);
    std::snprintf(buf, sizeof buf, "%05d", static_cast<int>(text.size()));
    s.set_pos(STATUS_COLUMN + 9, VIEW_FIRST_ROW + 1);
    s.put_text(buf);
    show_slot_text(c, text, st.first_shown, true);
    st.drawn_first = st.first_shown;
}

// Changes the position and draws nothing; draw_help_view sees that first_shown differs from
// drawn_first.
void help_scroll_key(UiContext& c, KeyCode key) {
    HelpViewState& st = c.ui.help;
    switch (key) {
    case key::UP: --st.first_shown; break;
    case key::DOWN: ++st.first_shown; break;
    case key::PGUP: st.first_shown -= PAGE_LINES; break;
    case key::PGDOWN: st.first_shown += PAGE_LINES; break;
    case key::HOME: st.first_shown = 0; break;
    case key::END: st.first_shown = st.line_count - 1; break;
    default: return;
    }
    // The steps above may overshoot: of 100 lines, PGDOWN from 95 gives 115, which becomes 99, so
    // the last line can stand at the top. The inner maximum keeps the upper bound from going below
    // 0.
    st.first_shown = std::clamp(st.first_shown, 0, std::max(st.line_count - 1, 0));
}

void release_help_text(UiContext& c) {
    // Without loaded help the slot is left alone, whatever it holds.
    if (!c.ui.help.loaded) return;
    files::clear_slot_text(c.song, song::SLOT_LISTING);
    // Makes the next full redraw read the file again.
    c.ui.help.loaded = false;
}

}  // namespace seq::ui
