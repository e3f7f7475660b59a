// The Note view: one unit of the current track as a piano roll.
//
//   row 3   "NOTE VIEW" and the field names      row 4  track title, cursor fields
//   row 5   rule                                 row 6  time ruler, block marks, jokers
//   rows 7..44  keys low+37 .. low, one per row; names in columns 1..3
#include <algorithm>
#include <array>
#include <bitset>

#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"
#include "seq/ui/view_note_event.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;
using song::EventCell;

namespace {

constexpr int KEY_ROWS = 38;
constexpr int LOWEST_KEY_ROW = 44;

constexpr const char* HEADER = "UNIT INC ECHO MODE START    LENGTH   KEY VEL OVL CH";
constexpr const char* MENU_IDLE = "$echo $unit $inc - $start $lgth $key $vel $ovel $ch $memo - sc$al $disp $tag - $progr e$xtr";
constexpr const char* MENU_PASS = "sc$al $disp $*Center";
// Indexed like FIELD_HEADERS; each letter is the one marked with $ in MENU_IDLE, so field 3 (vel)
// selects 'v'.
constexpr char FIELD_LETTERS[] = "slkvoc";

struct HeaderField {
    int col, width;
};
// Columns and widths follow HEADER, which is written from column 28: START is at offset 19 in it,
// hence column 47. A change to the text must be repeated here.
constexpr std::array<HeaderField, 6> FIELD_HEADERS = {{{47, 8}, {56, 8}, {65, 3}, {69, 3}, {73, 3}, {77, 2}}};

// Callers test this before they use key_row, which would give a row outside the roll for any other
// key.
bool shown(const NoteViewState& nv, int key) { return key >= nv.low && key < nv.low + KEY_ROWS; }
// Higher keys stand higher on the screen: with low at 40, key 40 is on row 44 and key 77 on row 7.
int key_row(const NoteViewState& nv, int key) { return LOWEST_KEY_ROW - (key - nv.low); }
// Keys divisible by 12 are the Cs, which get their own attribute as a guide for the eye.
std::uint8_t row_attr(const UiContext& c, int key) { return key % 12 == 0 ? c.config.A_STEP() : c.config.A_GEN(); }

// The cells of the window: from the window's first marker up to the marker
// after it (or the end).
struct WindowCells {
    EventCell* begin = nullptr;  // first cell after the first marker, or null
    EventCell* end = nullptr;
};

// Returns a null range for a track without events or a window past its last beat, so callers test
// begin before they walk. Beat marks inside the window belong to the range, and the walkers use
// them to keep their beat count.
WindowCells window_cells(song::Song& song, int track, const TimeWindow& w) {
    const song::TrackHeader& h = song.slot(track);
    if (!h.events || w.first >= h.beats) return {};
    EventCell* m = song::Song::find_beat(w.first, h.events);
    if (!m->is_beat_mark()) return {};
    // Compares beat numbers instead of counting marks; the end mark stops the walk when the track
    // ends inside the window.
    EventCell* e = m + 1;
    while (!e->is_end_mark() && !(e->is_beat_mark() && e->beat_number() >= w.end_beat())) ++e;
    return {m + 1, e};
}

// Lowest key from the notes of the window, or of the notes sounding through it.
bool keys_of_window(song::Song& song, int track, const TimeWindow& w, int& lowest, int& highest) {
    // Start values outside 0..127: the first key found replaces both, and highest below 0
    // afterwards means that no key was found.
    lowest = 128, highest = -1;
    const WindowCells wc = window_cells(song, track, w);
    for (EventCell* c = wc.begin; c && c != wc.end; ++c) {
        if (!c->is_note()) continue;
        lowest = std::min<int>(lowest, c->data1);
        highest = std::max<int>(highest, c->data1);
    }
    // The search before the window is only needed when the window itself has no note event;
    // note-offs count as well.
    if (highest >= 0) return true;
    const song::TrackHeader& h = song.slot(track);
    if (!h.events) return false;
    // Starts from the window's first marker, or from the track's last cell when the window lies
    // past the end.
    EventCell* from = wc.begin ? wc.begin - 1 : h.events + h.cells - 1;
    // Going backwards, a note-off met first means the key is silent by the time the window starts,
    // so its earlier note-ons are ignored. With on 60, off 60, on 64 before the window, only 64
    // counts.
    std::bitset<128> ended;
    for (EventCell* c = from - 1; c >= h.events && !c->is_start_mark(); --c) {
        if (!c->is_note()) continue;
        const int k = c->data1 & 0x7F;
        if (c->is_note_off()) {
            ended.set(static_cast<std::size_t>(k));
        } else if (!ended.test(static_cast<std::size_t>(k))) {
            lowest = std::min(lowest, k);
            highest = std::max(highest, k);
        }
    }
    return highest >= 0;
}

// Centres the roll on the keys found: 60 to 72 have their middle at 66, so low becomes 46 and the
// cursor goes to 66. When no note is found low stays, and only the cursor is put back to the
// middle.
void choose_key_window(UiContext& c, const TimeWindow& w) {
    NoteViewState& nv = c.ui.note;
    int lowest = 0, highest = 0;
    if (!c.track().events)
        nv.low = 40;
    else if (keys_of_window(c.song, c.current_track(), w, lowest, highest))
        nv.low = std::clamp((lowest + highest) / 2 - 20, 0, 88);
    nv.cursor_key = nv.low + 20;
}

// While idle the window follows the cursor key.
void follow_cursor_key(NoteViewState& nv) {
    // Keeps the cursor key off the edges by a jump, not by single rows: with low at 40, key 42
    // moves low to 30 and key 76 moves it to 49. The limit of 90 leaves 127 as the top key.
    if (nv.cursor_key < nv.low + 3) nv.low = nv.cursor_key - 12;
    if (nv.cursor_key > nv.low + 35) nv.low = nv.cursor_key - 27;
    nv.low = std::clamp(nv.low, 0, 90);
}

// Paints the empty grid over whatever was there, so it has to run before the bars or marks are
// drawn.
void draw_key_rows(UiContext& c, const TimeWindow& w) {
    Screen& s = c.screen;
    const NoteViewState& nv = c.ui.note;
    for (int i = 0; i < KEY_ROWS; ++i) {
        const int key = nv.low + i;
        const int row = key_row(nv, key);
        s.set_current_attr(c.config.A_GEN());
        s.set_pos(1, row);
        s.write_text(note_name(key, nv.name_style));
        s.set_current_attr(row_attr(c, key));
        s.set_pos(WINDOW_FIRST_COLUMN, row);
        // A colon shows where a beat starts, a full stop fills the other columns.
        for (int col = WINDOW_FIRST_COLUMN; col <= w.last_column(); ++col)
            s.write_char(w.beat_start_column(col) ? glyph::COLON : glyph::FULL_STOP);
    }
}

// Both end columns belong to the bar, so 10 to 14 is 5 cells long. Keys outside the window are
// skipped here, which spares the callers the test.
void bar(UiContext& c, int key, int from, int to, int flags) {
    const NoteViewState& nv = c.ui.note;
    if (!shown(nv, key)) return;
    c.screen.set_current_attr(row_attr(c, key));
    c.screen.draw_bar(to - from + 1, from, key_row(nv, key), flags);
}

// Works in two passes: the first draws notes that start or end in the window, the second goes back
// from the window's start to find those that sound right through it.
void draw_bars(UiContext& c, const TimeWindow& w) {
    const int track = c.current_track();
    const song::TrackHeader& h = c.track();
    if (!h.events) return;
    const WindowCells wc = window_cells(c.song, track, w);
    // Keys that need no further search: those with a note event in the window, and later those
    // settled by the second pass.
    std::bitset<128> handled;
    // The range begins after the first marker, so the beat has to be preset to that marker's
    // number.
    std::int32_t beat = w.first;
    for (EventCell* p = wc.begin; p && p != wc.end; ++p) {
        if (p->is_beat_mark()) {
            beat = p->beat_number();
            continue;
        }
        if (!p->is_note()) continue;
        const int key = p->data1 & 0x7F;
        const int col = w.column(beat, p->tick);
        int crossed = 0;
        if (p->is_note_on()) {
            EventCell* off = song::Song::find_note_off(p, &crossed);
            // The window's end beat is exclusive: a note from beat 4 that crosses 2 beats ends on
            // beat 6, and in a window ending at 6 its bar runs to the last column with the
            // continuation flag.
            if (off && beat + crossed < w.end_beat())
                bar(c, key, col, w.column(beat + crossed, off->tick), 0);
            else
                bar(c, key, col, w.last_column(), BAR_CONTINUES_AFTER);
        } else {
            // A note-off draws a bar only if its note-on lies before the window or is not found;
            // otherwise the note-on has already drawn it.
            EventCell* on = song::Song::find_note_on(p, &crossed);
            if (!on || beat - crossed < w.first) bar(c, key, WINDOW_FIRST_COLUMN, col, BAR_BEGINS_BEFORE);
        }
        handled.set(static_cast<std::size_t>(key));
    }
    // Notes that sound through the whole window.
    EventCell* from = wc.begin ? wc.begin - 1 : h.events + h.cells - 1;
    if (w.first >= h.beats) from = h.events + h.cells - 1;
    // The last note event before the window decides for each key: a note-on means it sounds
    // throughout, as the window has no event for it. The walk ends early once all 128 keys are
    // settled.
    for (EventCell* p = from - 1; p > h.events && !handled.all(); --p) {
        if (!p->is_note()) continue;
        const std::size_t key = p->data1 & 0x7F;
        if (handled.test(key)) continue;
        // Set for note-offs too, so that an older note-on of the same key cannot draw a bar.
        handled.set(key);
        if (p->is_note_on())
            bar(c, static_cast<int>(key), WINDOW_FIRST_COLUMN, w.last_column(),
                BAR_BEGINS_BEFORE | BAR_CONTINUES_AFTER);
    }
}

// Marks only one side of each note, '(' for starts or ')' for ends, and follows the beat marks as
// draw_bars does.
void draw_marks(UiContext& c, const TimeWindow& w, bool starts) {
    const NoteViewState& nv = c.ui.note;
    const WindowCells wc = window_cells(c.song, c.current_track(), w);
    std::int32_t beat = w.first;
    for (EventCell* p = wc.begin; p && p != wc.end; ++p) {
        if (p->is_beat_mark()) {
            beat = p->beat_number();
            continue;
        }
        if (!(starts ? p->is_note_on() : p->is_note_off()) || !shown(nv, p->data1)) continue;
        c.screen.set_current_attr(row_attr(c, p->data1));
        c.screen.write_mark_at(starts ? '(' : ')', w.column(beat, p->tick), key_row(nv, p->data1));
    }
}

void draw_area(UiContext& c, const TimeWindow& w) {
    show_track_title(c, c.current_track(), c.track().name);
    draw_view_ruler(c, w);
    draw_key_rows(c, w);
    switch (c.ui.note.display_style) {
    case SHOW_STARTS: draw_marks(c, w, true); break;
    case SHOW_ENDS: draw_marks(c, w, false); break;
    default: draw_bars(c, w); break;
    }
}

void draw_header(UiContext& c) {
    Screen& s = c.screen;
    s.set_current_attr(c.config.A_GEN());
    s.set_pos(28, HEADER_ROW);
    s.write_text(HEADER);
    // During a pass no field is editable, so -1 leaves all headers plain and no menu letter
    // selected.
    const int field = c.idle() ? c.ui.note.field : -1;
    for (int i = 0; i < static_cast<int>(FIELD_HEADERS.size()); ++i)
        s.set_attr_run(i == field ? c.config.A_PARAMHI() : c.config.A_GEN(), FIELD_HEADERS[i].width,
                       FIELD_HEADERS[i].col, HEADER_ROW);
    if (field >= 0) c.menus.select_hot(FIELD_LETTERS[field], COMMAND_MENU_LINE);
}

// Shows the note under the cursor, or, if there is none, the cursor position and the memo values.
// It reads nv.under, so the lookup must have run before.
void draw_fields(UiContext& c, song::SongPosition at) {
    Screen& s = c.screen;
    const NoteViewState& nv = c.ui.note;
    s.set_current_attr(c.config.A_GEN());
    if (!c.idle()) {
        // Blanks columns 28 to 78, the whole stretch of the fields.
        s.write_repeat_at(' ', 51, 28, FIELDS_ROW);
        return;
    }
    show_increment_fields(c);
    s.set_pos(37, FIELDS_ROW);
    // This and the mode text are padded to 5 characters each, which puts the start field at column
    // 47 under its header and wipes a longer old text.
    s.write_text(nv.echo ? "on   " : "off  ");
    const edit::FoundNote& n = nv.under;
    s.write_text(n.found() ? "cur  " : "ins  ");
    const bool divisions = c.ui.unit_flags & song::UNIT_BY_DIVISIONS;
    if (n.found()) {
        show_position_field(c, n.beat, n.tick);
        s.put_char(' ');
        if (n.has_off())
            show_position_field(c, n.length() / song::TICKS_PER_BEAT, n.length() % song::TICKS_PER_BEAT);
        else
            s.write_text(divisions ? "****:**=" : "****:***");
    } else {
        show_position_field(c, std::max<std::int32_t>(at.beat, 0), at.tick);
        s.put_char(' ');
        show_position_field(c, nv.memo_length / song::TICKS_PER_BEAT, nv.memo_length % song::TICKS_PER_BEAT);
    }
    s.put_char(' ');
    s.put_number(n.found() ? n.key : nv.cursor_key, 3, false);
    s.put_char(' ');
    s.put_number(n.found() ? n.velocity : nv.memo_velocity, 3, false);
    s.put_char(' ');
    // Without a note-off there is no release velocity to show.
    if (n.found() && !n.has_off())
        s.write_text("***");
    else
        s.put_number(n.found() ? n.release : nv.memo_release, 3, false);
    s.put_char(' ');
    // The found note's channel counts from 0 and gets 1 added; memo_channel is printed as it
    // stands.
    s.put_number(n.found() ? n.channel + 1 : nv.memo_channel, 2, false);
}

// Every change goes through change_cell, so that restore_cells can undo the cursor before its next
// move. During a pass only the ruler cell is marked.
void draw_cursor(UiContext& c, const TimeWindow& w, song::SongPosition at) {
    Screen& s = c.screen;
    NoteViewState& nv = c.ui.note;
    if (at.beat < 0 || !w.holds(at.beat)) return;
    const int col = w.column(at.beat, at.tick);
    change_cell(s, nv.cursor, col, RULER_ROW, c.config.A_PARAMHI());
    if (!c.idle() || !shown(nv, nv.cursor_key)) return;
    const int row = key_row(nv, nv.cursor_key);
    const edit::FoundNote& n = nv.under;
    if (n.found()) {
        // A note without an end in this window is highlighted up to the last column.
        const int to = n.has_off() && w.holds(n.off_beat) ? w.column(n.off_beat, n.off_tick) : w.last_column();
        for (int x = w.column(n.beat, n.tick); x <= to; ++x)
            if (x != col) change_cell(s, nv.cursor, x, row, c.config.A_NOTEHI());
    }
    // 0 tells change_cell to keep the character that is already there.
    const std::uint8_t letter = nv.letter_mark ? static_cast<std::uint8_t>(cursor_letter(nv.cursor_key, nv.name_style)) : 0;
    change_cell(s, nv.cursor, col, row, n.found() ? c.config.A_CURSON() : c.config.A_CURSOFF(), letter);
    for (int x = 1; x <= 3; ++x)
        change_cell(s, nv.cursor, x, row, n.found() ? c.config.A_CURSON() : c.config.A_PARAMHI());
}

}  // namespace

// One display pass: settle the window and key range, redraw the area or only undo the old cursor,
// look up the note, then draw fields and cursor. The steps depend on each other in that order.
void draw_note_view(UiContext& c, song::SongPosition at) {
    UiState& ui = c.ui;
    NoteViewState& nv = ui.note;
    const bool idle = c.idle();
    const int track = c.current_track();
    const bool entered = ui.drawn.view != VIEW_NOTE;
    const bool new_track = ui.drawn.track != track;
    const bool full = ui.redraw == REDRAW_ALL || entered || new_track;
    // A view entered during a pass has its keys chosen again on each area redraw, until the first
    // idle call ends that.
    if (entered || new_track) {
        nv.choose_keys = true;
        nv.keys_follow_pass = !idle;
    }
    if (idle) nv.keys_follow_pass = false;

    const TimeWindow w = view_window(c, at.beat);
    // Has to run before area is worked out, since a moved low forces a redraw. It is skipped while
    // a key choice is pending, because that sets both low and the cursor key.
    if (idle && !nv.choose_keys) follow_cursor_key(nv);
    const bool area = full || ui.redraw != REDRAW_NONE || w.first != nv.drawn_first || w.unit != nv.drawn_unit ||
                      nv.low != nv.drawn_low || nv.field != nv.drawn_field;

    if (full) {
        clear_view(c, "NOTE VIEW", 2);
        c.menus.show_menu(idle ? MENU_IDLE : MENU_PASS, COMMAND_MENU_LINE);
        nv.under = {};
    }
    if (area) {
        nv.cursor.count = 0;  // the cells it saved are drawn anew
        if (nv.choose_keys || nv.keys_follow_pass) {
            choose_key_window(c, w);
            nv.choose_keys = false;
        }
        draw_header(c);
        draw_area(c, w);
        // Stored after choose_key_window may have moved low; an earlier copy would cause a
        // needless redraw on the next call.
        nv.drawn_first = w.first;
        nv.drawn_unit = w.unit;
        nv.drawn_low = nv.low;
        nv.drawn_field = nv.field;
    } else {
        // The old cursor must be gone before draw_cursor saves cells again, or its colours would
        // be saved as the background.
        restore_cells(c.screen, nv.cursor);
    }

    // The maximum lets a stronger pending request stand.
    if (ui.note_echo) nv.echo_request = std::max(nv.echo_request, ECHO_IF_CHANGED);
    ui.note_echo = false;
    // Cleared ahead of echo_note, so that the lookup does not start from the old note.
    if (ui.forget_note_cell) nv.under = {};
    ui.forget_note_cell = false;
    if (idle)
        echo_note(c, false);
    else
        nv.under = {};
    draw_fields(c, at);
    draw_cursor(c, w, at);

    ui.redraw = REDRAW_NONE;
    ui.drawn.view = VIEW_NOTE;
    ui.drawn.track = track;
    // Short terminals: the title, ruler and field rows stay; the cursor key's row is kept in sight.
    declare_view_rows(c, 4, key_row(nv, nv.cursor_key));
}

}  // namespace seq::ui
