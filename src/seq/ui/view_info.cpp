// The Info view: the song's notes and their editor.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/data_files.h"
#include "seq/files/text_file.h"
#include "seq/files/text_slot.h"
#include "seq/ui/message_tables.h"
#include "seq/ui/notes_text.h"
#include "seq/ui/text_lines.h"
#include "seq/ui/text_views.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int ERROR_NOT_ENOUGH_MEMORY = 13;
constexpr int ERROR_LOADING = 22;
constexpr int ERROR_LINE_TOO_LONG = error_message::LINE_TOO_LONG;
constexpr int INFO_FILE_LOADED = 53;

constexpr int STATUS_COLUMN = 15;
constexpr int PAGE_LINES = 5;
constexpr int CTRL_DEL_MAX = 127;

// One byte less than the slot's size; insert_text gets this as the limit for the whole text.
constexpr std::size_t NOTES_LIMIT = static_cast<std::size_t>(song::TEXT_SLOT_MAX_BYTES) - 1;

std::string notes_of(UiContext& c) { return std::string(files::slot_text(c.song, song::SLOT_NOTES)); }

void put_field(Screen& s, int col, int row, const char* format, int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a, b);
    s.set_pos(col, row);
    s.put_text(buf);
}

// The template files at hand: those of the current directory, then the shipped ones.
std::string template_names() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::vector<std::string> dirs{"."};
    // The current directory is listed first, followed by the data directories in the order given.
    for (const std::string& d : platform::files::data_directories()) dirs.push_back(d);
    for (const std::string& d : dirs) {
        std::error_code ec;
        // With the error code argument, a directory that cannot be opened yields an empty range
        // instead of an exception.
        for (const auto& e : fs::directory_iterator(d, ec)) {
            const std::string n = e.path().filename().string();
            // Compares bare file names, so a template present in several directories is listed
            // once.
            if (e.path().extension() == ".tpl" && std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
        }
    }
    std::sort(names.begin(), names.end());
    std::string out = "Templates:";
    for (const std::string& n : names) out += " " + n;
    return out;
}

// Applies a single key to the notes. The cursor and the dirty flags live in ui.info and outlast
// the object; text_ is a working copy of the notes slot. Edits are made on a further copy and
// reach text_ once the slot has accepted them, so a refused edit leaves both unchanged.
class NotesEditor {
public:
    explicit NotesEditor(UiContext& c) : c_(c), st_(c.ui.info), text_(notes_of(c)) {}

    // The cases may move the cursor out of range, since the clamps at the end bring it back. The
    // column may lie beyond the end of the line, up to NOTES_LINE_MAX - 1, and the editing methods
    // allow for that.
    void key(KeyCode k) {
        const TextLine l = text_line(text_, st_.line);
        const int len = l.exists ? static_cast<int>(l.length) : 0;
        if (k >= 32 && k <= 127) {
            insert(std::string(1, static_cast<char>(k)), 1);
        } else {
            switch (k) {
            case key::ENTER:
                // The advance is 0 because the cursor goes to the start of the new line, and it
                // stays put if the insert was refused.
                if (insert("\n", 0)) {
                    ++st_.line;
                    st_.column = 0;
                }
                break;
            case key::LEFT: --st_.column; break;
            case key::RIGHT: ++st_.column; break;
            case key::HOME: st_.column = 0; break;
            case key::END: st_.column = len; break;
            case key::UP: --st_.line; break;
            case key::DOWN: ++st_.line; break;
            case key::PGUP: st_.line -= PAGE_LINES; break;
            case key::PGDOWN: st_.line += PAGE_LINES; break;
            case key::CTRL_HOME: st_.line = st_.column = 0; break;
            case key::CTRL_LEFT: word_left(l); break;
            case key::CTRL_RIGHT: word_right(l); break;
            case key::BACKSP: backspace(len); break;
            case key::DEL: del(len); break;
            case key::CTRL_DEL: delete_to_end(len); break;
            case key::CTRL_Y:
            case key::CTRL_BACKSP:
                st_.column = 0;
                // From column 0, the line's characters plus one for its line feed, so the lines
                // below move up.
                remove(len + 1, true);
                break;
            case key::CTRL_F1: include_file(); break;
            case key::CTRL_F1 + 1: insert(format_date_time(c_.services.now()), -1); break;
            default: break;
            }
        }
        // Counted after the edit and before the clamp of the line, which depends on it.
        st_.line_count = text_line_count(text_);
        st_.column = std::clamp(st_.column, 0, NOTES_LINE_MAX - 1);
        st_.line = std::clamp(st_.line, 0, st_.line_count);
    }

private:
    // Inserts at the cursor; the column advances by `advance` (-1: by the
    // text's length).
    bool insert(const std::string& chars, int advance) {
        std::string t = text_;
        bool added = false;
        // The slot is written only if the insertion fitted, and a failure of either is reported as
        // lack of memory. text_ has not been touched by then.
        if (!insert_text(t, st_.line, st_.column, chars, NOTES_LIMIT, added) ||
            !files::set_slot_text(c_.song, song::SLOT_NOTES, t)) {
            c_.messages.show_error(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        text_ = std::move(t);
        // Characters typed one at a time advance by 1; the date and time pass -1 and advance by
        // their full length. The flag set next decides whether draw_info_view repaints the whole
        // text or just this line.
        st_.column += advance < 0 ? static_cast<int>(chars.size()) : advance;
        (added ? st_.text_dirty : st_.line_dirty) = true;
        return true;
    }

    // Deletes n characters at the cursor; `joins` when that takes a line feed.
    void remove(int n, bool joins) {
        std::string t = text_;
        // A negative result means that nothing was deleted, so neither the slot nor the dirty
        // flags change.
        if (delete_text(t, st_.line, st_.column, n) < 0) return;
        if (!files::set_slot_text(c_.song, song::SLOT_NOTES, t)) {
            c_.messages.show_error(ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        text_ = std::move(t);
        (joins ? st_.text_dirty : st_.line_dirty) = true;
    }

    // Mended: a join that would make a line longer than 78 characters would
    // cut its end off at the next edit; it is refused and said instead.
    bool join_fits(int line, int length) {
        // `length` is what the upper line will hold before the join. With a limit of 78, 50 and 28
        // characters fit, 50 and 29 do not. Without a following line there is nothing to join, and
        // the answer is no without a message.
        const TextLine next = text_line(text_, line + 1);
        if (!next.exists) return false;
        if (length + static_cast<int>(next.length) <= NOTES_LINE_MAX) return true;
        c_.messages.show_error(ERROR_LINE_TOO_LONG);
        return false;
    }

    // Three cases: past the end of the line the cursor steps back, inside it the character on the
    // left goes, and at column 0 the line joins the one above.
    void backspace(int len) {
        if (st_.column > len) {  // past the end of the line: only the cursor moves
            --st_.column;
            return;
        }
        if (st_.column > 0) {
            --st_.column;
            remove(1, false);
            return;
        }
        if (st_.line == 0) return;
        const TextLine prev = text_line(text_, st_.line - 1);
        // Asked before the cursor moves, so a refused join leaves it where it was.
        if (!join_fits(st_.line - 1, static_cast<int>(prev.length))) return;
        --st_.line;
        // The end of the previous line is where its line feed stands, which is what the remove
        // below takes.
        st_.column = static_cast<int>(prev.length);
        remove(1, true);
    }

    void del(int len) {
        if (st_.column < len) {
            remove(1, false);
            return;
        }
        // Past the end of the line the join happens at the cursor, so the blanks up to it count
        // toward the length.
        if (!join_fits(st_.line, std::max(st_.column, len))) return;
        if (st_.column > len) {
            // The blanks up to the cursor, then the next line joins there.
            std::string t = text_;
            bool added = false;
            if (!insert_text(t, st_.line, st_.column, "", NOTES_LIMIT, added)) return;
            // Changes the working copy alone; the remove below then writes the padding and the
            // join to the slot together.
            text_ = std::move(t);
        }
        remove(1, true);
    }

    void delete_to_end(int len) {
        // With nothing to the right of the cursor the key acts like DEL and pulls the next line
        // up.
        if (st_.column >= len) {
            del(len);
            return;
        }
        // The line feed goes too when what follows fits on the line.
        const TextLine next = text_line(text_, st_.line + 1);
        // At column 20 of a 50-character line, a next line of 40 makes 60 and fits within 78, so
        // 30 characters and the line feed go. A next line of 70 would make 90, so just the 30 go.
        const bool join = next.exists && st_.column + static_cast<int>(next.length) <= NOTES_LINE_MAX;
        remove(std::min(len - st_.column + (join ? 1 : 0), CTRL_DEL_MAX), join);
    }

    void word_left(const TextLine& l) {
        // Columns past the end read as blanks, which keeps the index inside the line.
        auto at = [&](int col) { return col < static_cast<int>(l.length) ? text_[l.start + col] : ' '; };
        // Starts no further right than the line's end, then passes over blanks and after them the
        // word: in "ab cd", column 5 goes to 3, and 3 goes to 0.
        int col = std::min(st_.column, static_cast<int>(l.length));
        while (col > 0 && at(col - 1) == ' ') --col;
        while (col > 0 && at(col - 1) != ' ') --col;
        st_.column = col;
    }

    void word_right(const TextLine& l) {
        auto at = [&](int col) { return col < static_cast<int>(l.length) ? text_[l.start + col] : ' '; };
        const int len = static_cast<int>(l.length);
        // Passes over the rest of the word and then the blanks, so "ab cd" goes from column 0 to
        // 3. It stops at the end of the line, and a cursor already beyond that does not move.
        int col = st_.column;
        while (col < len && at(col) != ' ') ++col;
        while (col < len && at(col) == ' ') ++col;
        st_.column = col;
    }

    // Asks for a file name and reads that file into the notes at the cursor's line. An empty or
    // abandoned prompt changes nothing in the text.
    void include_file() {
        UiState& ui = c_.ui;
        ui.current_view = VIEW_FILE;  // the display leaves the screen to the prompt
        c_.menus.show_menu(template_names(), COMMAND_MENU_LINE);
        c_.messages.clear_message();
        c_.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        std::string name;
        if (c_.prompts.edit_text("Include file", name, TEXT_MAX_LENGTH) && !name.empty()) {
            // Anything from the first blank on is dropped.
            name = name.substr(0, name.find(' '));
            std::optional<std::string> path = platform::files::find_data_file(name);
            // The name is tried as typed first; ".tpl" is added only if that finds nothing and the
            // name has no extension of its own.
            if (!path && std::filesystem::path(name).extension().empty())
                path = platform::files::find_data_file(name + ".tpl");
            const int r = path ? files::read_text_file(c_.song, song::SLOT_NOTES, st_.line, *path)
                               : files::TEXT_UNREADABLE;
            c_.messages.clear_message();
            if (r == files::TEXT_READ)
                c_.messages.show_info(INFO_FILE_LOADED);
            else
                c_.messages.show_error(r == files::TEXT_SLOT_FULL ? ERROR_NOT_ENOUGH_MEMORY : ERROR_LOADING);
            // The file went straight into the slot, past the working copy, and key() counts the
            // lines from text_ right after this.
            text_ = notes_of(c_);
        } else {
            c_.messages.clear_message();
        }
        ui.current_view = VIEW_INFO;
        // The template list and the prompt have been drawn over the menu and message rows, so the
        // view is rebuilt in full.
        ui.redraw = REDRAW_ALL;
    }

    UiContext& c_;
    InfoViewState& st_;
    std::string text_;
};

}  // namespace

// Builds a new editor from the slot for each key, so changes made to the notes elsewhere are
// picked up.
void notes_key(UiContext& c, KeyCode key) { NotesEditor(c).key(key); }

// Brings the scroll position in line with the cursor, repaints as little as the dirty flags allow,
// and lights the cursor cell last.
void draw_info_view(UiContext& c, int redraw) {
    InfoViewState& st = c.ui.info;
    Screen& s = c.screen;
    const std::string text = notes_of(c);
    if (redraw == REDRAW_ALL) {
        clear_view(c, "INFO VIEW", 2);
        s.set_pos(STATUS_COLUMN, VIEW_FIRST_ROW);
        s.put_text("Line     Col   Size");
        c.menus.show_menu("", COMMAND_MENU_LINE);
        // Mended: a message still to be read (what the include did) stays;
        // the hint comes back with the next key.
        if (!c.messages.message_pending())
            c.messages.show_message(c.idle() ? "^F1:include a file - ^F2:insert date/time - ESC:quit"
                                             : "ESC to quit",
                                    MESSAGE_KEEP, c.config.A_MSINFO());
        st.text_dirty = true;
        st.drawn_line = st.drawn_column = -1;
    }
    // Recounted here because the text may have changed since the last key, and the cursor must be
    // within it before the scrolling below.
    st.line_count = text_line_count(text);
    st.line = std::clamp(st.line, 0, st.line_count);
    while (st.line >= st.first_shown + TEXT_ROWS) st.first_shown += 10;
    while (st.line < st.first_shown) st.first_shown -= 10;
    st.first_shown = std::clamp(st.first_shown, 0, std::max(st.line_count - 1, 0));
    // After a scroll every row shows another line, so repainting the edited line would not be
    // enough.
    if (st.first_shown != st.drawn_first) st.text_dirty = true;
    // Short terminals: the title and the line and column fields stay; the edited line is kept in sight.
    declare_view_rows(c, TEXT_FIRST_ROW - VIEW_FIRST_ROW, st.line - st.first_shown + TEXT_FIRST_ROW);

    // Taken before the drawn values are updated at the end, which would make the comparisons
    // equal.
    bool moved = st.text_dirty || st.line_dirty || st.line != st.drawn_line || st.column != st.drawn_column;
    if (st.text_dirty) {
        show_slot_text(c, text, st.first_shown, true);
    } else {
        // The old cursor cell back to the text's colour.
        if (st.drawn_line >= 0 && st.drawn_column >= 0 && st.drawn_line - st.first_shown < TEXT_ROWS)
            s.set_attr_at(c.config.A_GEN(), st.drawn_column + 1, st.drawn_line - st.first_shown + TEXT_FIRST_ROW);
        // A line that is dirty or newly entered is written again before the cursor cell is lit, as
        // writing it afterwards could cover the highlight.
        if (st.line_dirty || st.line != st.drawn_line) show_slot_line(c, text, st.line, st.first_shown);
    }
    if (moved) {
        // Text columns count from 0 and screen columns from 1, hence the added 1.
        s.set_attr_at(c.config.A_PARAMHI(), st.column + 1, st.line - st.first_shown + TEXT_FIRST_ROW);
        const TextLine l = text_line(text, st.line);
        s.set_current_attr(c.config.A_GEN());
        put_field(s, STATUS_COLUMN, VIEW_FIRST_ROW + 1, "%02d:%02d", st.line + 1, st.line_count);
        // The column is shown from 0, unlike the line number, with the length of the line beside
        // it.
        put_field(s, STATUS_COLUMN + 9, VIEW_FIRST_ROW + 1, "%02d:%02d", st.column, static_cast<int>(l.length));
        char size[16];
        std::snprintf(size, sizeof size, "%05d", static_cast<int>(text.size()));
        s.set_pos(STATUS_COLUMN + 15, VIEW_FIRST_ROW + 1);
        s.put_text(size);
    }
    // From here on the screen matches the state, and the next call compares against these values.
    st.text_dirty = st.line_dirty = false;
    st.drawn_line = st.line;
    st.drawn_column = st.column;
    st.drawn_first = st.first_shown;
}

// Returns false for a view that is not one of the three text views, with nothing drawn.
bool draw_text_view(UiContext& c, int view, int redraw) {
    switch (view) {
    case VIEW_INFO: draw_info_view(c, redraw); return true;
    case VIEW_LOOK: draw_look_view(c, redraw); return true;
    case VIEW_HELP: draw_help_view(c, redraw); return true;
    default: return false;
    }
}

}  // namespace seq::ui
