// The Event view: the values of one event kind of the current track over one
// unit, as a graph.
//
//   row 3   "EVENT VIEW" and the field names    row 4  track title, cursor fields
//   row 5   rule                                row 6  time ruler, block marks, jokers
//   rows 7..base  the value scale of the kind; base + 1 marks columns holding
//                 two events (x)
//
// An event is a full block at its column and value row; the medium shade
// carries each value on to the next event and joins the rows a column passes.
#include <algorithm>
#include <array>

#include "seq/edit/note_find.h"
#include "seq/ui/view_frame.h"
#include "seq/ui/view_note_event.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;
using song::EventCell;

namespace {

constexpr std::uint8_t MEDIUM_SHADE = 0xB1;
constexpr std::uint8_t BLACK_SQUARE = 0xFE;
constexpr int TOP_ROW = 7;
constexpr int BENDER_OFFSET = 8500;  // graph value of bender value 0

constexpr const char* HEADER = "UNIT INC EVENT MODE START    VAL   CH";
constexpr const char* MENU_IDLE = "$unit $inc - $nevent - $start $value $chan $memo - interpo$l $progr e$xtract";
constexpr const char* MENU_PASS = "$nevent - $value $chan";
constexpr char FIELD_LETTERS[] = "nsvc";

struct HeaderField {
    int col, width;
};
constexpr std::array<HeaderField, 4> FIELD_HEADERS = {{{37, 5}, {48, 8}, {57, 5}, {63, 2}}};

struct Scale {
    int base;
    int per_row;
};

Scale scale_of(int kind) {
    if (kind == song::EVENT_BENDER) return {40, 500};
    if (kind == song::EVENT_TEMPO) return {32, 10};
    return {38, 4};
}

int graph_value(int kind, int value) { return kind == song::EVENT_BENDER ? value + BENDER_OFFSET : value; }

// Mended: a stored data byte above 127 (or a tempo above 259) would fall off
// the graph; it is drawn on the scale's top or bottom row.
int value_row(const Scale& s, int kind, int value) {
    const int v = std::max(graph_value(kind, value), 0);
    return std::clamp(s.base - v / s.per_row, TOP_ROW, s.base);
}

// Value of an event for the graph: data bytes as stored (no clamping to
// the kind's range, so the clamp above sees what is there).
int value_of(const EventCell& c) { return song::event_value_of(c); }

void draw_scale(UiContext& c, const TimeWindow& w, int kind) {
    Screen& s = c.screen;
    const Scale sc = scale_of(kind);
    s.set_current_attr(c.config.A_GEN());
    for (int row = TOP_ROW; row <= sc.base; ++row) {
        bool squares = false;
        s.write_repeat_at(' ', 3, 1, row);
        if (kind == song::EVENT_BENDER) {
            const int from_centre = 23 - row;
            squares = from_centre == 0;
            if (from_centre % 2 == 0) s.put_number_at(from_centre / 2, 2, row, 1, true);
        } else {
            const int value = (sc.base - row) * sc.per_row;
            squares = kind == song::EVENT_TEMPO ? value % 100 == 0 : row == sc.base;
            s.put_number_at(value, 1, row, 3, false);
        }
        s.set_pos(WINDOW_FIRST_COLUMN, row);
        for (int col = WINDOW_FIRST_COLUMN; col <= w.last_column(); ++col)
            s.write_char(w.beat_start_column(col) ? glyph::COLON : squares ? BLACK_SQUARE : '-');
    }
    s.write_repeat_at(' ', WINDOW_MAX_COLUMNS, WINDOW_FIRST_COLUMN, sc.base + 1);
}

// The value before the first event of the track, when the track says one.
bool default_start_value(const UiContext& c, int kind, int& value) {
    const song::TrackHeader& h = c.song.slot(c.current_track());
    if (kind == song::EVENT_TEMPO) {
        value = c.song.state.initial_tempo;
        return true;
    }
    if (!h.has_fixed_channel()) return false;
    switch (kind) {
    case 0:
        value = h.initial_bank / 128;
        return h.initial_bank >= 0 && h.initial_bank <= 16383;
    case 32:
        value = 0;
        return h.initial_bank >= 0 && h.initial_bank <= 16383;
    case 7: value = h.initial_volume; return h.initial_volume != song::NO_VALUE;
    case 10: value = h.initial_balance; return h.initial_balance != song::NO_VALUE;
    case song::EVENT_PROGRAM: value = h.initial_patch; return h.initial_patch != song::NO_VALUE;
    default: return false;
    }
}

// The graph walk: a horizontal shade at the level the previous event left,
// a vertical shade over the rows a column's events reach.
class GraphPen {
public:
    GraphPen(UiContext& c, const TimeWindow& w, int kind) : s_(c.screen), w_(w), kind_(kind), sc_(scale_of(kind)) {
        s_.set_current_attr(c.config.A_GEN());
    }

    void start(int value) {
        level_ = value_row(sc_, kind_, value);
        s_.put_char_at(MEDIUM_SHADE, WINDOW_FIRST_COLUMN, level_);
        col_ = WINDOW_FIRST_COLUMN;
        top_ = bottom_ = level_;
    }

    void event(int col, int value) {
        const int row = value_row(sc_, kind_, value);
        if (col_ >= 0 && col == col_ && events_in_col_ > 0) {
            s_.put_char_at('x', col, sc_.base + 1);
        } else {
            close_column();
            if (level_ >= 0)
                for (int x = (col_ < 0 ? WINDOW_FIRST_COLUMN : col_ + 1); x < col; ++x) put_shade(x, level_);
            col_ = col;
            top_ = bottom_ = level_ >= 0 ? level_ : row;
            events_in_col_ = 0;
        }
        s_.put_char_at(glyph::FULL_BLOCK, col, row);
        ++events_in_col_;
        top_ = std::min(top_, row);
        bottom_ = std::max(bottom_, row);
        level_ = row;
    }

    void finish() {
        if (level_ < 0) return;
        close_column();
        for (int x = col_ + 1; x <= w_.last_column(); ++x) put_shade(x, level_);
    }

private:
    void put_shade(int col, int row) {
        if (cell_char(s_.cell_at(col, row)) != glyph::FULL_BLOCK)
            s_.put_char_at(MEDIUM_SHADE, col, row);
    }
    void close_column() {
        if (col_ >= 0 && bottom_ > top_) s_.draw_column(MEDIUM_SHADE, col_, top_, bottom_ - top_ + 1);
    }

    Screen& s_;
    const TimeWindow& w_;
    int kind_;
    Scale sc_;
    int level_ = -1;  // row of the value carried on, -1 none yet
    int col_ = -1;    // column of the last event (or the start value)
    int top_ = 0, bottom_ = 0;
    int events_in_col_ = 0;
};

void draw_graph(UiContext& c, const TimeWindow& w, int kind) {
    const song::TrackHeader& h = c.track();
    GraphPen pen(c, w, kind);
    int start = 0;
    bool has_start = false;
    EventCell* p = nullptr;
    std::int32_t beat = 0;
    if (h.events) {
        // Walk to the window, remembering the last event of the kind.
        for (p = h.events + 1; !p->is_end_mark(); ++p) {
            if (p->is_beat_mark()) {
                beat = p->beat_number();
                if (beat >= w.first) break;
                continue;
            }
            if (edit::is_event_of(*p, kind)) {
                start = value_of(*p);
                has_start = true;
            }
        }
    }
    if (!has_start) has_start = default_start_value(c, kind, start);
    if (has_start) pen.start(start);
    if (p && p->is_beat_mark() && beat < w.end_beat()) {
        for (++p; !p->is_end_mark(); ++p) {
            if (p->is_beat_mark()) {
                beat = p->beat_number();
                if (beat >= w.end_beat()) break;
                continue;
            }
            if (edit::is_event_of(*p, kind)) pen.event(w.column(beat, p->tick), value_of(*p));
        }
    }
    pen.finish();
}

void draw_header(UiContext& c) {
    Screen& s = c.screen;
    s.set_current_attr(c.config.A_GEN());
    s.set_pos(28, HEADER_ROW);
    s.write_text(HEADER);
    int field = c.ui.event.field;
    if (!c.idle() && field == EVENT_START) field = EVENT_VALUE;
    for (int i = 0; i < static_cast<int>(FIELD_HEADERS.size()); ++i)
        s.set_attr_run(i == field ? c.config.A_PARAMHI() : c.config.A_GEN(), FIELD_HEADERS[i].width,
                       FIELD_HEADERS[i].col, HEADER_ROW);
    c.menus.select_hot(FIELD_LETTERS[field], COMMAND_MENU_LINE);
}

char kind_letter(int kind) {
    switch (kind) {
    case song::EVENT_AFTERTOUCH: return 'A';
    case song::EVENT_PROGRAM: return 'P';
    case song::EVENT_BENDER: return 'B';
    case song::EVENT_TEMPO: return 'T';
    default: return 'C';
    }
}

void show_value(Screen& s, int kind, int value) {
    if (kind == song::EVENT_BENDER)
        s.put_number(value, 4, true);
    else
        s.put_number(value, 3, false);
}

void draw_fields(UiContext& c, song::SongPosition at) {
    Screen& s = c.screen;
    const EventViewState& ev = c.ui.event;
    const int kind = c.ui.event_kind;
    s.set_current_attr(c.config.A_GEN());
    s.write_repeat_at(' ', 51, 28, FIELDS_ROW);
    show_increment_fields(c);
    s.set_pos(37, FIELDS_ROW);
    switch (kind) {
    case song::EVENT_AFTERTOUCH: s.write_text("aftch"); break;
    case song::EVENT_PROGRAM: s.write_text("prog "); break;
    case song::EVENT_BENDER: s.write_text("bend "); break;
    case song::EVENT_TEMPO: s.write_text("tempo"); break;
    default:
        s.write_text("c-");
        s.put_number(kind, 3, false);
        break;
    }
    const EventCell* e = ev.under >= 0 ? c.song.track_begin(c.current_track()) + ev.under : nullptr;
    s.write_text(e ? " cur  " : " ins  ");
    if (e)
        show_position_field(c, song::Song::beat_of(e), e->tick);
    else
        show_position_field(c, std::max<std::int32_t>(at.beat, 0), at.tick);
    s.put_char(' ');
    show_value(s, kind, e ? value_of(*e) : ev.memo[static_cast<std::size_t>(kind)]);
    s.set_pos(63, FIELDS_ROW);
    s.put_number(e && kind != song::EVENT_TEMPO ? e->channel() + 1 : ev.memo_channel, 2, false);
}

void draw_cursor(UiContext& c, const TimeWindow& w, song::SongPosition at) {
    Screen& s = c.screen;
    EventViewState& ev = c.ui.event;
    const int kind = c.ui.event_kind;
    const Scale sc = scale_of(kind);
    const int memo_row = value_row(sc, kind, ev.memo[static_cast<std::size_t>(kind)]);
    for (int x = 1; x <= 3; ++x) change_cell(s, ev.cursor, x, memo_row, c.config.A_PARAMHI());
    if (at.beat < 0 || !w.holds(at.beat)) return;
    const int col = w.column(at.beat, at.tick);
    change_cell(s, ev.cursor, col, RULER_ROW, c.config.A_PARAMHI());
    if (!c.idle() || ev.under < 0) return;
    const EventCell& e = c.song.track_begin(c.current_track())[ev.under];
    change_cell(s, ev.cursor, w.column(song::Song::beat_of(&e), e.tick), value_row(sc, kind, value_of(e)),
                c.config.A_NOTEHI());
}

}  // namespace

// The event of the kind under the cursor: in the cursor's beat, from the
// cursor tick up to the next increment boundary.
int find_event_under(UiContext& c) {
    const song::SongPosition at = c.song.state.transport();
    if (at.beat < 0) return -1;
    const int inc = std::max(1, c.ui.increment);
    const int to = std::min((at.tick / inc + 1) * inc - 1, song::TICKS_PER_BEAT - 1);
    return edit::find_event(c.song, c.current_track(), at.beat, at.tick, to, c.ui.event_kind);
}

void draw_event_view(UiContext& c, song::SongPosition at) {
    UiState& ui = c.ui;
    EventViewState& ev = ui.event;
    const int track = c.current_track();
    const int kind = std::clamp(ui.event_kind, 0, song::EVENT_TEMPO);
    ui.event_kind = kind;
    if (kind < 128) ui.last_controller = kind;
    const bool full = ui.redraw == REDRAW_ALL || ui.drawn.view != VIEW_EVENT || ui.drawn.track != track ||
                      kind != ev.drawn_kind;
    const TimeWindow w = view_window(c, at.beat);
    const int memo = ev.memo[static_cast<std::size_t>(kind)];
    const bool area = full || ui.redraw != REDRAW_NONE || w.first != ev.drawn_first || w.unit != ev.drawn_unit ||
                      ev.field != ev.drawn_field || memo != ev.drawn_memo;
    if (full) {
        clear_view(c, "EVENT VIEW", 2);
        c.menus.show_menu(c.idle() ? MENU_IDLE : MENU_PASS, COMMAND_MENU_LINE);
        c.menus.select_hot(kind_letter(kind), VIEW_MENU_LINE);
        ev.drawn_kind = kind;
    }
    if (area) {
        ev.cursor.count = 0;
        draw_header(c);
        show_track_title(c, track, c.track().name);
        draw_view_ruler(c, w);
        draw_scale(c, w, kind);
        draw_graph(c, w, kind);
        ev.drawn_first = w.first;
        ev.drawn_unit = w.unit;
        ev.drawn_field = ev.field;
        ev.drawn_memo = memo;
    } else {
        restore_cells(c.screen, ev.cursor);
    }
    ev.under = c.idle() ? find_event_under(c) : -1;
    draw_fields(c, at);
    draw_cursor(c, w, at);
    ui.redraw = REDRAW_NONE;
    ui.drawn.view = VIEW_EVENT;
    ui.drawn.track = track;
    // Short terminals: the title, ruler and field rows stay; the memorized value's row is kept in sight.
    declare_view_rows(c, 4, value_row(scale_of(kind), kind, ev.memo[static_cast<std::size_t>(kind)]));
}

}  // namespace seq::ui
