/*
 * Asks for a file name and runs the directory list that helps to find one. ask_file_name loops: it
 * edits the path, then either accepts it or gives its directory and pattern to browse_files and
 * puts the file picked there back in the prompt. A FileView holds the listing, the bar's entry and
 * the first entry shown; list sets all three, so it has to succeed before entries or bar are
 * drawn. The functions outside the class choose the start entry, the scrolling and the search
 * targets from the listing alone.
 */
#include "seq/ui/file_browser.h"

#include <algorithm>
#include <cstdio>

#include "platform/files/directory.h"
#include "seq/ui/message.h"
#include "seq/ui/prompt.h"
#include "seq/ui/text_lines.h"
#include "seq/ui/view_frame.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;
namespace pf = platform::files;

namespace {

constexpr std::string_view BROWSER_MENU =
    "ENTER: path+name - ^ENTER: name - ESC: abort              search[            ]";
constexpr int SEARCH_COLUMN = 66;
constexpr int SEARCH_WIDTH = 12;
constexpr int HEADER_ROW = 3;
constexpr int DIR_COLUMN = 30;
constexpr int DIR_WIDTH = 31;
constexpr int FREE_COLUMN = 67;
constexpr int BAR_WIDTH = 36;
constexpr int PAGE = 10;
constexpr int SCROLL_STEP = 10;

// Folds ASCII capitals only; other bytes stay as they are, whatever the locale.
char fold(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = fold(ch);
    return out;
}

// The free space in kilobytes, megabytes or gigabytes: 6 digits and the unit.
std::string free_text(const std::string& dir) {
    const auto bytes = pf::free_bytes(dir);
    if (!bytes) return "     ?k";
    // Divides by 1024 until the number is below 1000000: 2000000000 bytes are 1953125 k, a digit
    // too many, so 1907M is shown.
    std::uint64_t n = *bytes / 1024;
    char unit = 'k';
    for (const char next : {'M', 'G', 'T'}) {
        if (n < 1000000) break;
        n /= 1024;
        unit = next;
    }
    char out[16];
    std::snprintf(out, sizeof out, "%6llu%c", static_cast<unsigned long long>(n), unit);
    return out;
}

std::optional<files::Listing> read_listing(const std::string& dir, const std::string& pattern) {
    int error = 0;
    const auto raw = pf::read_directory(dir, error);
    if (!raw) return std::nullopt;
    std::vector<files::RawEntry> entries;
    entries.reserve(raw->size());
    for (const pf::DirectoryEntry& e : *raw) entries.push_back({e.name, e.directory, e.size, e.modified});
    std::vector<std::string> patterns;
    if (!pattern.empty()) patterns.push_back(pattern);
    return files::make_listing(entries, patterns, dir == "/", pf::modified_time(pf::absolute_path(dir, "..")));
}

// Lives for one browse. dir_ refers to the caller's string, which must outlive the view and
// follows each directory entered; pattern_ is a copy and stays the same in all of them.
class FileView {
public:
    FileView(UiContext& c, std::string& dir, const std::string& pattern) : c_(c), dir_(dir), pattern_(pattern) {}

    bool run(std::string& picked);
    bool show_once();

private:
    bool list();
    void draw_header(bool disk_error);
    void draw_entries();
    void draw_bar(int n, std::uint8_t attr);
    void show_search();
    void move_to(int n);

    UiContext& c_;
    std::string& dir_;
    std::string pattern_;
    files::Listing listing_;
    int n_ = 0;
    int first_ = 0;
    // The value of first_ at the last draw_entries. list sets it to -1, as no row of the new
    // listing is on the screen yet; move_to repaints the rows only when the two differ.
    int drawn_first_ = -1;
    std::string search_;
};

bool FileView::list() {
    auto l = read_listing(dir_, pattern_);
    if (!l) {
        // The header then says DISK ERROR, and the listing held before is left as it was.
        draw_header(true);
        return false;
    }
    listing_ = std::move(*l);
    n_ = browser_start_entry(listing_);
    // Scrolling starts again from the top, so after a long run of directories the list moves down
    // by tens until the first file shows.
    first_ = browser_scroll(0, std::max(n_, 0));
    drawn_first_ = -1;
    draw_header(false);
    return true;
}

void FileView::draw_header(bool disk_error) {
    Screen& s = c_.screen;
    clear_view(c_, "", 1);
    s.set_current_attr(c_.config.A_GEN());
    s.set_pos(TEXT_FIRST_COLUMN, HEADER_ROW);
    s.put_text("FILE VIEW  file:");
    // Mended: the pattern is clipped before the directory field, as the directory is.
    const int pattern_width = DIR_COLUMN - 1 - s.get_col();
    s.put_text(clipped(cp437_text(pattern_.empty() ? "MUSICFILES" : pattern_), pattern_width));
    s.set_pos(DIR_COLUMN, HEADER_ROW);
    s.put_text("dir:");
    const std::string dir = disk_error ? std::string("DISK ERROR") : cp437_text(dir_);
    s.put_text(clipped(dir, DIR_WIDTH + 1));
    s.set_pos(FREE_COLUMN, HEADER_ROW);
    s.put_text("free:");
    s.put_text(disk_error ? std::string("      ") : free_text(dir_));
    // The column lines stand over the listing's own lines.
    const std::uint8_t v = glyph::LIGHT_VERTICAL;
    s.set_pos(TEXT_FIRST_COLUMN + 1, TEXT_FIRST_ROW - 1);
    s.put_text("Filename");
    s.put_char_at(v, 13, TEXT_FIRST_ROW - 1);
    s.set_pos(16, TEXT_FIRST_ROW - 1);
    s.put_text("Size");
    s.put_char_at(v, 20, TEXT_FIRST_ROW - 1);
    s.set_pos(23, TEXT_FIRST_ROW - 1);
    s.put_text("Date");
    s.put_char_at(v, 29, TEXT_FIRST_ROW - 1);
    s.set_pos(31, TEXT_FIRST_ROW - 1);
    s.put_text("Time");
}

void FileView::draw_entries() {
    for (int row = TEXT_FIRST_ROW; row <= TEXT_LAST_ROW; ++row) {
        const int i = first_ + row - TEXT_FIRST_ROW;
        if (i >= listing_.count()) {
            // Rows past the last entry are written blank, or text of a longer list would stay on
            // the screen.
            show_text_row(c_, "", row);
            continue;
        }
        files::ListingEntry shown = listing_.entries[static_cast<std::size_t>(i)];
        // Only this copy is converted for the screen. listing_ keeps the names as they were read,
        // because paths and searches are built from them.
        shown.name = cp437_text(shown.name);
        show_text_row(c_, files::listing_line(shown, c_.ui.files.fixed_now), row, true);
    }
    drawn_first_ = first_;
}

void FileView::draw_bar(int n, std::uint8_t attr) {
    const int row = TEXT_FIRST_ROW + n - first_;
    // An entry outside the rows shown gets no bar, and file_bar_row then keeps its value.
    // display_pass reads that row to keep the bar in sight.
    if (n < first_ || row > TEXT_LAST_ROW) return;
    c_.ui.files.file_bar_row = row;
    c_.screen.set_attr_run(attr, BAR_WIDTH, TEXT_FIRST_COLUMN, row);
}

void FileView::show_search() {
    std::string shown = search_;
    shown.resize(SEARCH_WIDTH, ' ');
    c_.screen.set_pos(SEARCH_COLUMN, MESSAGE_ROW);
    c_.screen.put_text(shown);
}

// The old bar is taken off first, while first_ still fits the rows on the screen; the new one is
// painted after any repaint of the rows. The target may lie outside the list: with 20 entries,
// PgDn from 15 asks for 25 and lands on 19. The listing must not be empty, or the bounds of clamp
// would cross.
void FileView::move_to(int n) {
    draw_bar(n_, c_.config.A_GEN());
    n_ = std::clamp(n, 0, listing_.count() - 1);
    first_ = browser_scroll(first_, n_);
    if (first_ != drawn_first_) draw_entries();
    draw_bar(n_, c_.config.A_PARAMHI());
}

bool FileView::show_once() {
    if (!list()) return false;
    draw_entries();
    if (n_ >= 0) draw_bar(n_, c_.config.A_PARAMHI());
    return true;
}

bool FileView::run(std::string& picked) {
    const int saved_view = c_.ui.current_view;
    c_.ui.current_view = VIEW_FILE;
    // Puts the former view back on each way out of run. Until then VIEW_FILE keeps display_pass
    // from drawing in the view area.
    struct Restore {
        UiContext& c;
        int view;
        ~Restore() { c.ui.current_view = view; }
    } restore{c_, saved_view};

    c_.menus.show_menu(BROWSER_MENU, MESSAGE_LINE);
    bool fresh = true;
    for (;;) {
        if (fresh) {
            // Entering a directory comes back here through fresh. If it cannot be read or lists
            // nothing, the browse ends with dir_ already naming it, which is why ask_file_name
            // tests the directory before keeping it.
            if (!list()) return false;
            if (listing_.count() == 0) return false;
            search_.clear();
            show_search();
            draw_entries();
            draw_bar(n_, c_.config.A_PARAMHI());
            fresh = false;
        }
        KeyCode k = c_.keyboard.wait_key();
        // The end of the key supply counts as Esc; otherwise the loop would have no way to finish.
        if (k == NO_MORE_KEYS) k = key::ESC;
        const int last = listing_.count() - 1;
        switch (k) {
        case key::ESC: return false;
        case key::HOME: move_to(0); continue;
        case key::END: move_to(last); continue;
        case key::UP: move_to(n_ - 1); continue;
        case key::DOWN: move_to(n_ + 1); continue;
        case key::PGUP: move_to(n_ - PAGE); continue;
        case key::PGDOWN: move_to(n_ + PAGE); continue;
        case ' ': move_to(next_match(listing_, search_, n_)); continue;
        case key::BACKSP:
        case key::CTRL_BACKSP:
        case key::CTRL_Y:
            // With nothing typed the bar stays where it is, since a search for the empty text
            // could move it. Otherwise Backspace takes off one character and the other two keys
            // take all.
            if (search_.empty()) continue;
            if (k == key::BACKSP)
                search_.pop_back();
            else
                search_.clear();
            show_search();
            move_to(search_entry(listing_, search_));
            continue;
        case key::ENTER:
        case key::CTRL_ENTER: {
            const files::ListingEntry& e = listing_.entries[static_cast<std::size_t>(n_)];
            if (e.kind == files::EntryKind::directory) {
                dir_ = pf::absolute_path(dir_, e.name);
                fresh = true;
                continue;
            }
            // The root already ends in a slash: Enter on a.kol gives /a.kol there and /songs/a.kol
            // in /songs. Ctrl+Enter gives a.kol in both.
            picked = k == key::ENTER ? (dir_ == "/" ? "/" : dir_ + "/") + e.name : e.name;
            return true;
        }
        default:
            // Takes printable ASCII up to the 12 cells of the field. The blank is left out, as
            // Space moves to the next match.
            if (k > ' ' && k < 127 && static_cast<int>(search_.size()) < SEARCH_WIDTH) {
                search_ += static_cast<char>(k);
                show_search();
                move_to(search_entry(listing_, search_));
            }
            continue;
        }
    }
}

// Trailing blanks are dropped (the field's Right key adds them); blanks inside
// a name are kept, as Linux names may hold them.
std::string trimmed_name(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// A line of text that is no menu (a "$" in a path is no hot letter), cut to the line.
void show_plain_line(UiContext& c, const std::string& text, int row) {
    c.menus.forget_hot(row - MENU_FIRST_ROW);
    c.screen.set_current_attr(c.config.A_GEN());
    c.screen.write_repeat_at(' ', TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
    c.screen.set_pos(TEXT_FIRST_COLUMN, row);
    c.screen.put_text(clipped(text, TEXT_LAST_COLUMN));
}

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

int browser_start_entry(const files::Listing& l) {
    if (l.count() == 0) return -1;
    // A first_file equal to the count means that the listing holds no files, only directory
    // entries.
    if (l.first_file < l.count()) return l.first_file;
    // Mended: the first directory entry, or the last entry there is.
    return std::min(0, l.count() - 1);
}

// Moves by whole steps, not to n itself: with 39 rows, entry 45 seen from 0 gives 10, and going
// back to entry 5 gives 0 again.
int browser_scroll(int first_shown, int n) {
    while (n < first_shown) first_shown -= SCROLL_STEP;
    while (n >= first_shown + TEXT_ROWS) first_shown += SCROLL_STEP;
    return std::max(first_shown, 0);
}

// The first character chooses the part searched: codes up to 96, such as capitals and digits, mean
// the entries before first_file, higher ones the files. So S looks among the directories and s
// among the files. The cast keeps bytes above 127 on the file side where char is signed. An empty
// text counts as a blank and means the directories.
std::pair<int, int> search_range(const files::Listing& l, std::string_view search) {
    const char first = search.empty() ? ' ' : search[0];
    if (static_cast<unsigned char>(first) <= 96) return {0, l.first_file};
    return {l.first_file, l.count()};
}

// Searches by order, not by prefix: the first entry of the range that sorts after the blank-padded
// text is taken, which relies on the range being sorted. Among files alpha, beta and gamma, b goes
// to beta, and z, with nothing after it, to gamma.
int search_entry(const files::Listing& l, std::string_view search) {
    const auto [begin, end] = search_range(l, search);
    // An empty range has no entry to offer, so the bar goes to where the range would begin, held
    // within the listing.
    if (begin >= end) return std::max(0, std::min(begin, l.count() - 1));
    std::string key = folded(search);
    key.resize(std::max<std::size_t>(key.size(), files::LISTING_NAME_WIDTH), ' ');
    for (int i = begin; i < end; ++i)
        if (folded(files::search_name(l.entries[static_cast<std::size_t>(i)])) > key) return i;
    return end - 1;
}

int next_match(const files::Listing& l, std::string_view search, int n) {
    const auto [begin, end] = search_range(l, search);
    if (begin >= end) return n;
    const std::string key = folded(search);
    int i = n;
    for (int step = 0; step < end - begin; ++step) {
        // Goes on by one, or to begin from the last entry and from places before the range: with a
        // range of 3 to 5, both 5 and 0 lead to 3. One round takes in the whole range, so a sole
        // match finds itself again.
        i = i + 1 >= end || i + 1 < begin ? begin : i + 1;
        // An empty text matches each name, so Space then steps through the entries before
        // first_file.
        if (folded(l.entries[static_cast<std::size_t>(i)].name).compare(0, key.size(), key) == 0) return i;
    }
    return n;
}

bool browse_files(UiContext& c, std::string& dir, const std::string& pattern, std::string& picked) {
    FileView view(c, dir, pattern);
    return view.run(picked);
}

bool show_file_view(UiContext& c, const std::string& dir, const std::string& pattern) {
    std::string d = dir;
    FileView view(c, d, pattern);
    return view.show_once();
}

bool ask_file_name(UiContext& c, const FileQuestion& q, std::string& path, std::string& dir, std::string& chosen) {
    for (;;) {
        if (q.show_path) show_plain_line(c, "current path=" + cp437_text(dir), MENU_FIRST_ROW + COMMAND_MENU_LINE);
        c.messages.clear_message();
        c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        if (!c.prompts.edit_text(q.prompt, path, PATH_MAX_LENGTH)) {
            c.messages.clear_message();
            return false;
        }
        std::string name = trimmed_name(path);
        // A name whose last part has no dot gets the extension: with .kol, song becomes song.kol
        // and a* becomes the pattern a*.kol, while song.mid and songs/ stay as typed.
        if (!q.extension.empty() && !name.empty() && name.back() != '/' &&
            pf::last_component(name).find('.') == std::string::npos)
            name += q.extension;
        // An empty name stands for the directory itself, so Enter on an empty prompt opens the
        // browser there.
        const std::string full = pf::absolute_path(dir, name.empty() ? "." : name);
        const std::string last = name.empty() || name.back() == '/' ? std::string() : pf::last_component(name);
        const bool directory = pf::is_directory(full);
        if (!directory && !has_wildcards(name)) {
            if (q.must_exist ? pf::readable_file(full) : !last.empty()) {
                path = name;
                chosen = full;
                c.messages.clear_message();
                return true;
            }
        }
        // The File view: the name's directory and pattern.
        std::string browse_dir = directory ? full : pf::directory_part(full);
        std::string pattern = directory ? std::string() : last;
        // If the typed directory does not exist, the browser opens in the current one, and the
        // pattern meant for the other is dropped.
        if (!pf::is_directory(browse_dir)) {
            browse_dir = dir;
            pattern.clear();
        }
        std::string picked;
        const bool took = browse_files(c, browse_dir, pattern, picked);
        c.menus.show_menu("", MESSAGE_LINE);
        // The directory the browser was left in, also by Esc, when it could be read.
        int error = 0;
        if (took || pf::read_directory(browse_dir, error)) dir = browse_dir;
        // The loop then asks again with the picked name in the prompt, so a pick is not yet an
        // answer. After Esc the prompt keeps the text typed before.
        if (took) path = picked;
    }
}

}  // namespace seq::ui
