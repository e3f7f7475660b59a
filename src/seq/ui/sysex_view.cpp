/*
 * Edits the song's list of sysex files and sends or receives the files it names. sysex_view_key
 * moves the current index or starts a command; the commands change the list or the settings and,
 * where the screen is affected, ask for a redraw through c.ui.redraw. draw_sysex_view compares the
 * current state with the sysex_drawn_ fields and repaints what differs. Index, scroll position,
 * directory and pause live in FilesState, shared by all of these. Each transfer holds a
 * UiSysexLink, whose destructor clears the transferring flag on early returns too.
 */
#include "seq/ui/sysex_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/files/directory.h"
#include "platform/files/file_entry.h"
#include "platform/files/whole_file.h"
#include "seq/files/backup.h"
#include "seq/files/sysex_list.h"
#include "seq/files/text_slot.h"
#include "seq/ui/file_browser.h"
#include "seq/ui/sysex_link.h"
#include "seq/ui/text_lines.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;
namespace pf = platform::files;

namespace {

// The letter after each $ is the one sysex_view_key tests, so send$all answers to 'a' and sh$orten
// to 'o'; change both together.
constexpr std::string_view SYSEX_MENU =
    "$send $receive send$all - $insfile $delfile re$name - send$pause - $home sh$orten";
constexpr int PAGE = 5;
constexpr int SCROLL_STEP = 10;
constexpr int MAX_PAUSE = 200;  // hundredths of a second
// One hundredth of a second in the link's 10 us units; the longest pause is 200 * 1000 units, or 2
// s.
constexpr std::uint32_t PAUSE_UNIT = 1000;

// Numbered messages.
constexpr int ERROR_NO_SELECTION = 2, ERROR_NO_PLACE = 8, ERROR_BAD_SYSEX = 19, ERROR_OPEN = 20, ERROR_BACKUP = 23,
              ERROR_SAVING = 24, ERROR_TIME_OUT = 25, ERROR_STOPPED = 48, ERROR_OVERFLOW = 51, ERROR_TOO_BIG = 52,
              ERROR_BAD_CMF = 53;
constexpr int INFO_SENT = 43, INFO_ALL_SENT = 44, INFO_RECEIVED = 45;
constexpr int WORK_SAVING = 3, WORK_WAITING = 4;

FilesState& files_state(UiContext& c) { return c.ui.files; }

// Accepts an index out of range, so callers can pass current - PAGE or count - 1 unchecked; an
// empty list gives 0. Scroll position follows at once, and std::max keeps a stronger redraw
// request that is already pending.
void set_current(UiContext& c, int n) {
    FilesState& fs = files_state(c);
    const int count = files::sysex_count(c.song);
    fs.sysex_current = std::clamp(n, 0, std::max(count - 1, 0));
    fs.sysex_first = sysex_scroll(fs.sysex_first, fs.sysex_current);
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

void show_sending(UiContext& c, int n, const std::string& item) {
    char head[32];
    std::snprintf(head, sizeof head, "Sending sysex #%d ", n);
    c.messages.show_message(clipped(head + cp437_text(item), TEXT_LAST_COLUMN), MESSAGE_KEEP, c.config.A_MSWORK());
    c.messages.set_busy_state(1);
    // Gives the display a turn, so the message can appear before the transfer begins.
    c.keyboard.yield_once();
}

// Shows what a send ended with; true when it went.
bool show_send_result(UiContext& c, const files::SendResult& r, bool alone) {
    switch (r.status) {
    case files::SendStatus::sent:
        // When a whole list is sent, alone is false and single successes stay quiet; errors are
        // shown either way.
        if (alone) c.messages.show_info(INFO_SENT);
        return true;
    case files::SendStatus::fm_loaded: {
        char text[48];
        std::snprintf(text, sizeof text, "%d FM instruments loaded.", r.instruments);
        if (alone) c.messages.show_message(text, MESSAGE_UNTIL_KEY, c.config.A_MSINFO());
        return true;
    }
    case files::SendStatus::cannot_open: c.messages.show_error(ERROR_OPEN); return false;
    case files::SendStatus::stopped: c.messages.show_error(ERROR_STOPPED); return false;
    case files::SendStatus::bad_sysex: c.messages.show_error(ERROR_BAD_SYSEX); return false;
    case files::SendStatus::bad_cmf: c.messages.show_error(ERROR_BAD_CMF); return false;
    }
    // Reached only by a status that none of the cases names.
    return false;
}

void send_current(UiContext& c) {
    FilesState& fs = files_state(c);
    const auto items = files::sysex_items(c.song);
    if (items.empty()) {
        c.messages.show_error(ERROR_NO_SELECTION);
        return;
    }
    // The index must lie inside the list here; set_current and draw_sysex_view both clamp it.
    const std::string& item = items[static_cast<std::size_t>(fs.sysex_current)];
    show_sending(c, fs.sysex_current, item);
    UiSysexLink link(c);
    show_send_result(c, files::send_sysex_file(fs.sysex_dir, item, fs.sysex_pause, link), true);
}

// ask_file_name in the sysex directory, which follows the browser.
bool ask_sysex_file(UiContext& c, std::string_view prompt, bool must_exist, std::string& path, std::string& chosen) {
    FileQuestion q;
    q.prompt = prompt;
    q.must_exist = must_exist;
    // The browser works on a copy of the directory, which is stored back even when the question is
    // cancelled.
    std::string dir = files_state(c).sysex_dir;
    const bool ok = ask_file_name(c, q, path, dir, chosen);
    files_state(c).sysex_dir = dir;
    // The menu line is blanked here; the full redraw asked for below puts the view's own menu
    // back.
    c.menus.show_menu("", COMMAND_MENU_LINE);
    c.ui.redraw = REDRAW_ALL;
    return ok;
}

// A new item at the current index; the list's limits are checked here.
void add_item(UiContext& c, const std::string& path) {
    FilesState& fs = files_state(c);
    // An index equal to the count appends, which is also how the first item enters an empty list.
    const int at = std::min(fs.sysex_current, files::sysex_count(c.song));
    if (!files::insert_sysex_item(c.song, at, path)) {
        c.messages.show_error(ERROR_NO_PLACE);
        return;
    }
    set_current(c, at);
}

void insert_item(UiContext& c) {
    // Tested before the question, so that no file name is asked for when the list is already full.
    if (files::sysex_count(c.song) >= files::SYSEX_LIST_MAX_ITEMS) {
        c.messages.show_error(ERROR_NO_PLACE);
        return;
    }
    std::string path = "*.*", chosen;
    if (ask_sysex_file(c, "Insert sysex item", true, path, chosen)) add_item(c, path);
}

// Gives the current list entry a new text, which must name an existing file; no file on disk is
// renamed here.
void rename_item(UiContext& c) {
    FilesState& fs = files_state(c);
    if (files::sysex_count(c.song) == 0) return;
    std::string path = files::sysex_item(c.song, fs.sysex_current), chosen;
    if (ask_sysex_file(c, "Rename sysex item", true, path, chosen) &&
        !files::replace_sysex_item(c.song, fs.sysex_current, path))
        c.messages.show_error(ERROR_NO_PLACE);
    c.ui.redraw = REDRAW_ALL;
}

// Asks for the name, settles what happens to an existing file, receives the dump into memory,
// saves it and only then adds the list entry. Here path is the text for the list, while chosen is
// the name used to reach the file.
void receive_item(UiContext& c) {
    FilesState& fs = files_state(c);
    const int count = files::sysex_count(c.song);
    if (count >= files::SYSEX_LIST_MAX_ITEMS) return;  // refused silently
    std::string path = count > 0 ? files::sysex_item(c.song, fs.sysex_current) : "*.*", chosen;
    if (!ask_sysex_file(c, "Receive sysex file", false, path, chosen)) return;
    if (pf::entry_status(chosen) == 0) {
        c.messages.clear_message();
        c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        const KeyCode k = c.prompts.ask_key("File exists... Overwrite ? (Y/n)");
        c.messages.clear_message();
        // Any key but Esc or N goes on, Enter included; ask_key folds 'n' to 'N'.
        if (k == key::ESC || k == 'N') return;
        // The backup is made before anything is received, and without it the existing file is left
        // alone.
        if (!files::make_backup(chosen, c.config)) {
            c.messages.show_error(ERROR_BACKUP);
            return;
        }
    }
    char ready[96];
    std::snprintf(ready, sizeof ready, "Ready to receive sysex #%d. Press any key before sending.", fs.sysex_current);
    c.messages.show_message(ready, MESSAGE_WAIT_KEY, c.config.A_MSINFO());

    c.messages.show_work(WORK_WAITING);
    // Built only after the key press: its clock starts in the constructor, so time spent at the
    // questions does not count, and transferring is set from here on.
    UiSysexLink link(c);
    std::vector<std::uint8_t> dump;
    const files::ReceiveStatus status = files::receive_dump(link, dump);
    switch (status) {
    case files::ReceiveStatus::time_out: c.messages.show_error(ERROR_TIME_OUT); return;
    case files::ReceiveStatus::stopped: c.messages.show_error(ERROR_STOPPED); return;
    case files::ReceiveStatus::overflow: c.messages.show_error(ERROR_OVERFLOW); return;
    case files::ReceiveStatus::too_big: c.messages.show_error(ERROR_TOO_BIG); return;
    case files::ReceiveStatus::received: break;
    }
    // Only a dump that ended normally replaces the file, atomically.
    c.messages.show_work(WORK_SAVING);
    if (const int e = pf::write_file_atomic(chosen, dump); e != 0) {
        // Errors about access or the path itself are reported as a file that cannot be opened;
        // others, such as a full disk, as a failed save.
        c.messages.show_error(e == EACCES || e == EPERM || e == ENOENT || e == EROFS || e == EISDIR ? ERROR_OPEN
                                                                                                    : ERROR_SAVING);
        return;
    }
    // Comes after the save, so a receipt that fails leaves the list as it was.
    add_item(c, path);
    c.messages.show_info(INFO_RECEIVED);
}

void pause_prompt(UiContext& c) {
    FilesState& fs = files_state(c);
    // Goes from link units to hundredths, 25000 becoming 25, and limits the result to the range of
    // the prompt.
    int value = static_cast<int>(std::min<std::uint32_t>(fs.sysex_pause / PAUSE_UNIT, MAX_PAUSE));
    c.messages.clear_message();
    c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
    const int r = c.prompts.edit_number("Pause between two sysex in 1/100s = ", value, 0, MAX_PAUSE, NO_KEY,
                                        NUMBER_CLEAR_AFTER);
    // Esc or an emptied field keeps the old pause; an entry of 50 stores 50000 units, half a
    // second.
    if (r == NUMBER_STORED) fs.sysex_pause = static_cast<std::uint32_t>(value) * PAUSE_UNIT;
}

}  // namespace

// Moves the first shown line in steps of ten until the current one is visible, and leaves it alone
// if it already is. From first 20, current 7 leads to 10 and then 0. A step can overshoot, as from
// 5 to -5 for current 3, so the result is raised to 0.
int sysex_scroll(int first_shown, int current) {
    while (current < first_shown) first_shown -= SCROLL_STEP;
    while (current >= first_shown + TEXT_ROWS) first_shown += SCROLL_STEP;
    return std::max(first_shown, 0);
}

// Sends the items in list order over a single link and stops at the first failure.
void send_sysex_list(UiContext& c) {
    FilesState& fs = files_state(c);
    const auto items = files::sysex_items(c.song);
    if (items.empty()) {
        // Mended: an empty list says so.
        c.messages.show_error(ERROR_NO_SELECTION);
        return;
    }
    UiSysexLink link(c);
    for (std::size_t i = 0; i < items.size(); ++i) {
        show_sending(c, static_cast<int>(i), items[i]);
        const files::SendResult r = files::send_sysex_file(fs.sysex_dir, items[i], fs.sysex_pause, link);
        if (!r.ok()) {
            show_send_result(c, r, false);
            // The failed item becomes the current one, so the user sees which it was and can send
            // it again with 's'.
            set_current(c, static_cast<int>(i));
            return;
        }
    }
    c.messages.show_info(INFO_ALL_SENT);
}

// Keys that move the index work at any time; the commands below them need the program to be idle.
void sysex_view_key(UiContext& c, KeyCode key) {
    FilesState& fs = files_state(c);
    const int count = files::sysex_count(c.song);
    switch (key) {
    case key::HOME: set_current(c, 0); return;
    case key::END: set_current(c, count - 1); return;
    case key::UP: set_current(c, fs.sysex_current - 1); return;
    case key::DOWN: set_current(c, fs.sysex_current + 1); return;
    case key::PGUP: set_current(c, fs.sysex_current - PAGE); return;
    case key::PGDOWN: set_current(c, fs.sysex_current + PAGE); return;
    default: break;
    }
    if (!c.idle()) return;
    switch (key) {
    case 's': send_current(c); break;
    case 'r': receive_item(c); break;
    case 'a': send_sysex_list(c); break;
    case 'i':
    case key::INS: insert_item(c); break;
    case 'd':
    case key::DEL:
        // The same index now names the item that followed; if the last one was removed,
        // set_current steps back to the new last.
        if (files::remove_sysex_item(c.song, fs.sysex_current)) set_current(c, fs.sysex_current);
        break;
    case 'n': rename_item(c); break;
    case 'p': pause_prompt(c); break;
    case 'h':
        // Without a stored home directory the present one stays.
        if (fs.sysex_home) fs.sysex_dir = *fs.sysex_home;
        c.ui.redraw = REDRAW_ALL;
        break;
    case 'o':
        // In an empty list the index is 0 but there is no item to shorten.
        if (count > 0)
            files::replace_sysex_item(c.song, fs.sysex_current,
                                      files::shortened_item(files::sysex_item(c.song, fs.sysex_current)));
        c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
        break;
    default: break;
    }
}

// Paints in up to three stages: frame and menu on a full redraw, list text when asked for or
// scrolled, and the bar when the current item changed. With nothing changed, no cell is written.
void draw_sysex_view(UiContext& c, int redraw) {
    FilesState& fs = files_state(c);
    Screen& s = c.screen;
    if (redraw == REDRAW_ALL) {
        clear_view(c, "", 1);
        s.set_pos(TEXT_FIRST_COLUMN, VIEW_FIRST_ROW);
        s.put_text("SYSEX VIEW  ");
        s.put_text(clipped(cp437_text(fs.sysex_dir), TEXT_LAST_COLUMN - s.get_col() + 1));
        s.set_pos(TEXT_FIRST_COLUMN, TEXT_FIRST_ROW - 1);
        s.put_text("Sysex Filename");
        c.menus.show_menu(c.idle() ? SYSEX_MENU : "", COMMAND_MENU_LINE);
        // No scroll position is negative, so -1 never matches and the list is sure to be repainted
        // below.
        fs.sysex_drawn_first = -1;
    }
    const int count = files::sysex_count(c.song);
    // Clamped again because the list may have become shorter since the index was set.
    fs.sysex_current = std::clamp(fs.sysex_current, 0, std::max(count - 1, 0));
    fs.sysex_first = sysex_scroll(fs.sysex_first, fs.sysex_current);
    if (redraw != REDRAW_NONE || fs.sysex_first != fs.sysex_drawn_first) {
        for (int row = TEXT_FIRST_ROW; row <= TEXT_LAST_ROW; ++row)
            s.set_attr_run(c.config.A_GEN(), TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
        show_text_lines(c, cp437_text(files::slot_text(c.song, song::SLOT_SYSEX_LIST)), fs.sysex_first, true);
        fs.sysex_drawn_first = fs.sysex_first;
        // The repaint gave the rows their general colour and removed the bar; -1 makes the next
        // stage draw it again.
        fs.sysex_drawn_current = -1;
    }
    if (fs.sysex_drawn_current != fs.sysex_current) {
        auto bar = [&](int n, std::uint8_t attr) {
            const int row = TEXT_FIRST_ROW + n - fs.sysex_first;
            // The old index may be -1, past the end of a shortened list or scrolled off the
            // screen; such a row is left alone.
            if (n >= 0 && n < count && row >= TEXT_FIRST_ROW && row <= TEXT_LAST_ROW)
                s.set_attr_run(attr, TEXT_LAST_COLUMN, TEXT_FIRST_COLUMN, row);
        };
        // The old row is restored before the new one is marked, so a move without scrolling
        // recolours just two rows.
        bar(fs.sysex_drawn_current, c.config.A_GEN());
        bar(fs.sysex_current, c.config.A_PARAMHI());
        fs.sysex_drawn_current = fs.sysex_current;
    }
}

}  // namespace seq::ui
