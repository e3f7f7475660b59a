/*
 * Draws the Global view's grid from the song's event data and keeps the cursor, block, record,
 * punch and loop marks on it up to date. Display::draw_global runs a pass: it settles the first
 * shown beat, takes the old cursor off, repaints what is out of date and puts the cursor back. The
 * order matters, because the cursor saves the colour of the cell it covers and the origin step can
 * itself ask for a repaint. What is on the screen is remembered in ui.drawn between passes, while
 * the header and the track rows each derive the same GridGeometry from the origin kept there.
 */
#include "seq/ui/view_global.h"

#include <algorithm>
#include <array>

#include "seq/ui/display.h"
#include "seq/ui/navigation.h"
#include "seq/ui/view_frame.h"
#include "shared/screen/glyphs.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr int RULER_ROW = 4;
constexpr int LABEL_ROW = 3;
constexpr std::uint8_t WHITE_CIRCLE = 0x09;
constexpr std::uint8_t DOWN_TRIANGLE = 0x1F;
constexpr std::uint8_t BLACK_SQUARE = 0xFE;
// Indexed by the view filter; the same index gives the bit tested in a beat's summary, so the
// order here must match the summary's bits.
constexpr char FILTER_CHARS[] = "nAcpabt";

// Major grid period of a zoomed grid, by unit 1..48.
constexpr std::array<std::uint8_t, 48> ZOOMED_PERIOD = {
    4, 4, 3, 4, 5, 3, 7, 4, 3, 5, 11, 3, 13, 7, 5, 4, 17, 6, 19, 5, 7, 11, 23, 6,
    5, 13, 27, 4, 29, 5, 31, 4, 11, 17, 5, 6, 37, 19, 13, 5, 41, 7, 43, 11, 5, 23, 47, 4};

// The % operator keeps the sign of the dividend, so -1 % 4 is -1; this gives 3, always within
// 0..m-1 for a positive m.
int floor_mod(std::int32_t a, int m) { return static_cast<int>(((a % m) + m) % m); }

}  // namespace

// A unit outside the table falls back to 4 instead of reading past it. Unit 12 zoomed reads entry
// 11 and gives 3. No entry is zero, which matters because callers take remainders by the period.
int major_period(int unit, bool zoomed) {
    if (!zoomed || unit < 1 || unit > 48) return 4;
    return ZOOMED_PERIOD[static_cast<std::size_t>(unit - 1)];
}

GridGeometry grid_geometry(const UiState& ui, std::int32_t origin) {
    GridGeometry g;
    g.origin = origin;
    g.step = std::max(1, ui.grid_step);
    g.unit = std::max(1, ui.unit);
    g.period = major_period(g.unit, ui.grid_flags & GRID_ZOOMED);
    // Cells from the origin to the next multiple of the period. Origin 40 with step 4 is cell
    // number 10; with period 3 the remainder is 1, so the first major line is at cell 2, number
    // 12. The outer floor_mod turns a full period into 0 when the origin is itself on a line.
    g.first_major = floor_mod(g.period - floor_mod(origin / g.step, g.period), g.period);
    // Filter 2 shows 'c' and tests bit 2 (mask 4). With no filter the defaults of GridGeometry
    // stay, whose mask accepts any of the seven low bits.
    if (ui.view_filter >= 0 && ui.view_filter < FILTER_NONE) {
        g.content = static_cast<std::uint8_t>(FILTER_CHARS[ui.view_filter]);
        g.mask = static_cast<std::uint8_t>(1u << ui.view_filter);
    }
    return g;
}

// --- the pass ------------------------------------------------------------

void Display::update_origin(bool idle) {
    // Does nothing unless the cursor beat differs from the last drawn one or a recompute was asked
    // for. The new origin is a multiple of eight cells, so the grid moves in jumps rather than
    // with each beat.
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    if (cursor_beat_ != d.beat) ui.recompute_origin = true;
    if (!ui.recompute_origin) return;
    const std::int32_t gs = ui.grid_step, b = cursor_beat_;
    std::int32_t origin = d.origin;
    // With step 1 and origin 0, beat 45 is past 44 and gives 8 * (41 / 8) = 40, putting the cursor
    // in cell 5. Going back when idle, beat 43 is below 40 + 4 and gives 8 * (4 / 8) = 0, putting
    // it in cell 43. During a pass the grid does not page left.
    if (origin + ORIGIN_PAGE_RIGHT * gs < b)
        origin = 8 * gs * ((b - 4 * gs) / (8 * gs));
    else if (idle && b < origin + ORIGIN_PAGE_LEFT * gs)
        origin = 8 * gs * ((b - 39 * gs) / (8 * gs));
    // Near the start of the song the leftward formula goes negative: beat 2 with step 1 gives -32.
    origin = std::max<std::int32_t>(origin, 0);
    if (origin != d.origin) {
        d.origin = origin;
        // Taking the maximum keeps a request that is already higher than REDRAW_PARTS.
        ui.redraw = std::max(ui.redraw, REDRAW_PARTS);
    }
    ui.recompute_origin = false;
    ui.cursor_moved = true;
}

void Display::draw_global() {
    // Rows 3 and 4 (titles, ruler) stay; the current track is the focus.
    declare_view_rows(c_, 2, track_row(c_.current_track()));
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    Screen& s = c_.screen;
    const std::uint8_t gen = c_.config.A_GEN();
    const bool idle = c_.idle();

    if (ui.redraw == REDRAW_ALL) {
        clear_view(c_, "", 0);
        s.write_repeat_at(glyph::LIGHT_HORIZONTAL, 29, 1, RULER_ROW);
        c_.menus.show_menu(idle ? GLOBAL_MENU_IDLE : GLOBAL_MENU_PASS, COMMAND_MENU_LINE);
    }
    // Must come before the tests of ui.redraw below, since a new origin raises it and makes the
    // rows out of date.
    update_origin(idle);

    const int track = c_.current_track();
    if (track != d.track || ui.track_dirty || ui.redraw != REDRAW_NONE) ui.cursor_moved = true;
    // The old cursor goes before any row is repainted; later, its saved colour would be put over
    // fresh cells. After a full redraw the view has been cleared, so there is nothing to restore.
    if (ui.cursor_moved && ui.redraw != REDRAW_ALL) remove_global_cursor();

    if (ui.redraw != REDRAW_NONE) {
        draw_track_list_header();
        draw_grid_header();
        // Within a row the order is contents first, then marks, because draw_row_marks colours or
        // overwrites cells that draw_global_row has written.
        for (int t = 0; t < song::TRACK_COUNT; ++t) {
            draw_track_list_row(t);
            draw_global_row(t);
            draw_row_marks(t);
        }
        ui.track_dirty = false;
        ui.redraw = REDRAW_NONE;
        d.view = VIEW_GLOBAL;
        d.cursor_cell = -1;  // the rows were drawn afresh: no old cursor to restore
    } else if (ui.track_dirty) {
        // A dirty track without a redraw request repaints the current track's row alone.
        draw_track_list_row(track);
        draw_global_row(track);
        draw_row_marks(track);
        ui.track_dirty = false;
    }

    if (ui.cursor_moved) {
        draw_global_cursor();
        ui.cursor_moved = false;
    }
    // The next pass compares against these two to find out whether the track or the beat has
    // moved.
    d.track = track;
    d.beat = cursor_beat_;
    s.set_current_attr(gen);
}

void Display::remove_global_cursor() {
    DrawnState& d = c_.ui.drawn;
    Screen& s = c_.screen;
    const std::uint8_t gen = c_.config.A_GEN();
    // A cursor_cell of -1 means no grid cell is lit, as when the cursor was outside the shown
    // beats. The track number is restored apart from that, since it is lit in either case.
    if (d.cursor_cell >= 0) {
        s.set_attr_at(d.cursor_saved_attr, GRID_COLUMN + d.cursor_cell, d.cursor_row);
        s.set_attr_at(gen, GRID_COLUMN + d.cursor_cell, RULER_ROW);
        d.cursor_cell = -1;
    }
    if (song::is_track_slot(d.track)) s.set_attr_run(gen, 2, 1, track_row(d.track));
}

void Display::draw_global_cursor() {
    UiState& ui = c_.ui;
    DrawnState& d = ui.drawn;
    Screen& s = c_.screen;
    const std::uint8_t hi = c_.config.A_PARAMHI();
    const int gs = std::max(1, ui.grid_step);
    const int row = track_row(c_.current_track());
    const std::int32_t cell = (cursor_beat_ - d.origin) / gs;
    // The beat is compared as well as the cell because division rounds toward zero: with origin 40
    // and step 4, beat 38 gives -2 / 4 = 0 and would light cell 0.
    if (cursor_beat_ >= d.origin && cell < GRID_CELLS) {
        const int col = GRID_COLUMN + static_cast<int>(cell);
        d.cursor_cell = static_cast<int>(cell);
        d.cursor_row = row;
        // Has to be read before the highlight is set below, or remove_global_cursor would restore
        // the highlight itself.
        d.cursor_saved_attr = cell_attr(s.cell_at(col, row));
        s.set_attr_at(hi, col, RULER_ROW);
        s.set_attr_at(hi, col, row);
    }
    const song::SongState& st = c_.song.state;
    if (st.punch_on) {
        // Mended: a punch beat outside the shown cells is not drawn at all.
        auto mark = [&](std::int32_t beat, std::uint8_t ch) {
            if (beat < d.origin) return;
            std::int32_t at = (beat - d.origin) / gs;
            if (at < GRID_CELLS) s.put_cell_at(ch, c_.config.A_GPUNCH(), GRID_COLUMN + static_cast<int>(at), RULER_ROW);
        };
        // Drawn after the cursor's ruler cell, so a punch mark in the same column replaces the
        // highlight there.
        mark(st.punch_in, 'i');
        mark(st.punch_out, 'o');
    }
    s.set_attr_run(hi, 2, 1, row);
}

void Display::draw_grid_header() {
    const UiState& ui = c_.ui;
    Screen& s = c_.screen;
    const std::uint8_t gen = c_.config.A_GEN();
    const GridGeometry g = grid_geometry(ui, ui.drawn.origin);

    s.set_current_attr(gen);
    // Blanked first, as labels and jokers from the previous origin stand in other cells.
    s.write_repeat_at(' ', GRID_CELLS, GRID_COLUMN, LABEL_ROW);
    // Period 3 puts labels 6 cells apart and period 4 puts them 8 apart; from 5 upward each major
    // line in range has one. The numbers count cells, not beats.
    const int label_step = g.period < 5 ? 2 * g.period : g.period;
    for (int i = g.first_major; i < GRID_LABEL_LIMIT; i += label_step)
        s.put_number_at(g.origin / g.step + i, GRID_COLUMN + i, LABEL_ROW, 4, false);
    s.put_char_at((ui.grid_flags & GRID_ZOOMED) ? 'Z' : 'z', ZOOM_MARK_COLUMN, LABEL_ROW);
    if (ui.show_jokers) {
        const song::Jokers& j = c_.song.state.jokers;
        for (int k = 0; k < j.size(); ++k) {
            // Tested on the beat, since a joker less than one step before the origin would divide
            // to cell 0. Jokers come after the labels and overwrite them where they meet.
            if (j[k] < g.origin) continue;
            std::int32_t cell = (j[k] - g.origin) / g.step;
            if (cell < GRID_CELLS)
                s.put_cell_at(static_cast<std::uint8_t>('A' + k), c_.config.A_JOKER(), GRID_COLUMN + static_cast<int>(cell),
                              LABEL_ROW);
        }
    }

    s.set_pos(GRID_COLUMN, RULER_ROW);
    for (int i = 0; i < GRID_CELLS; ++i) {
        std::uint8_t ch = 0x07;
        // Cells left of first_major give a negative, nonzero remainder and stay bullets. With step
        // 1, unit 8 and period 4, beats 0 and 8 get the triangle, beats 4 and 12 the circle.
        if ((i - g.first_major) % g.period == 0)
            ch = (g.origin + std::int32_t(i) * g.step) % g.unit == 0 ? DOWN_TRIANGLE : WHITE_CIRCLE;
        s.put_cell(ch, gen);
    }
}

namespace {

// The loop marks of a looping track, over a row already drawn.
void draw_loop_marks(Screen& s, const shared::config::ConfigBlock& cfg, const song::TrackHeader& h,
                     const GridGeometry& g, bool show_loops, int row) {
    // Length of the repeated part. Callers check has_loop_marks first, which makes it at least 1;
    // the code below divides by it.
    const std::int32_t L = std::int32_t(h.beats) - h.looping_beat;
    const int n = h.loop_count();
    const bool endless = n == song::LOOPS_ENDLESS;
    // With 16 beats looping from 8, L is 8. Showing loops starts the marks at beat 8 (count -1)
    // and 16 (count 0), both in the special colour, then 24 (count 1). Otherwise they start at 24,
    // where the first repeat ends.
    int k = show_loops ? 0 : 2;
    int count = k - 1;
    std::int32_t mark = h.looping_beat + std::int32_t(k) * L;
    if (mark < g.origin) {
        // Rounds up to the first mark at or after the origin. Mark 24, origin 40 and L 8 give 23 /
        // 8 = 2 loops skipped, so the mark becomes 40 and the count rises by 2.
        std::int32_t skip = (g.origin - mark + L - 1) / L;
        mark += skip * L;
        count += static_cast<int>(std::min<std::int32_t>(skip, 1000));
    }
    if (!endless && count > n) return;
    std::int32_t pending = round_down(mark, g.step);
    for (int c = 0; c < GRID_CELLS; ++c) {
        // A cell takes at most one mark. If the loop is shorter than a step, pending falls behind
        // and the following cells are all marked until the count runs out.
        if (g.origin + std::int32_t(c) * g.step < pending) continue;
        s.put_cell_at('L', count > 0 ? cfg.A_GLOOP() : cfg.A_GSPEC(), GRID_COLUMN + c, row);
        if (!endless && count >= n) return;
        ++count;
        pending += L;
    }
}

bool has_loop_marks(const song::TrackHeader& h) {
    // A looping beat at or after the end leaves nothing to repeat.
    return h.looping_on() && h.loop_count() > 0 && h.beats > h.looping_beat;
}

}  // namespace

// Draws the row from left to right in one walk over the events. Tracks without data get dots
// alone, archived or muted ones a letter and dots, with 'A' taking precedence when both hold.
void Display::draw_global_row(int t) {
    const UiState& ui = c_.ui;
    Screen& s = c_.screen;
    const auto& cfg = c_.config;
    const std::uint8_t gen = cfg.A_GEN(), step_attr = cfg.A_STEP();
    const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
    const GridGeometry g = grid_geometry(ui, ui.drawn.origin);
    const int row = track_row(t);

    s.set_pos(GRID_COLUMN, row);
    if (!h.holds_data() || !h.events) {
        s.draw_dots(0, g.period, gen, step_attr);
        return;
    }
    if (h.is_archived() || h.is_muted()) {
        s.put_cell(h.is_archived() ? 'A' : 'M', cfg.A_GSPEC());
        s.draw_dots(1, g.period, gen, step_attr);
        return;
    }
    const bool loops = has_loop_marks(h);
    const std::int32_t beats = h.beats;
    if (beats < g.origin) {
        s.draw_dots(0, g.period, gen, step_attr);
    } else {
        const song::EventCell* cell = song::Song::find_beat(g.origin, h.events);
        for (int c = 0; c < GRID_CELLS; ++c) {
            const std::int32_t first = g.origin + std::int32_t(c) * g.step;
            // A track that ends exactly at the origin also comes here, at cell 0, and shows its
            // end mark there.
            if (first >= beats || cell->is_end_mark()) {
                if (loops && ui.show_loops) {
                    s.draw_dots(c, g.period, gen, step_attr);
                } else {
                    // With step 4 and origin 0, 16 beats put '|' in cell 4. With 18 beats, cell 4
                    // still holds two of them, and '<' in cell 5 says that the end lies inside the
                    // cell before.
                    s.put_cell((beats - g.origin) % g.step == 0 ? '|' : '<', cfg.A_GSPEC());
                    s.draw_dots(c + 1, g.period, gen, step_attr);
                }
                break;
            }
            std::uint8_t summary = 0;
            // Merges the summaries of up to one step of beats. The inner loop passes over a beat's
            // events to the next beat mark or the end mark, so a track ending within the cell
            // stops the merge early.
            for (int b = 0; b < g.step && cell->is_beat_mark(); ++b) {
                summary |= cell->beat_summary();
                do ++cell;
                while (!cell->is_beat_mark() && !cell->is_end_mark());
            }
            s.put_cell((summary & g.mask) ? g.content : '-', c % g.period == 0 ? step_attr : gen);
        }
    }
    if (loops) draw_loop_marks(s, cfg, h, g, ui.show_loops, row);
}

// When idle this shows the block selection, during a pass the recording window; a track concerned
// by neither is left as it is.
void Display::draw_row_marks(int t) {
    Screen& s = c_.screen;
    const UiState& ui = c_.ui;
    const std::int32_t origin = ui.drawn.origin;
    const int gs = std::max(1, ui.grid_step);
    const int row = track_row(t);
    // Cells covering beats from..to-1, clipped to the grid.
    auto paint = [&](std::int32_t from, std::int32_t to, std::uint8_t attr, std::uint8_t ch) {
        // The start rounds down and the end rounds up, so a partly covered cell is painted whole.
        // With step 4 and origin 0, beats 6 to 9 (to = 10) give c0 = 1 and c1 = 3, cells 1 and 2.
        // A zero ch changes the colour and keeps the character.
        std::int32_t c0 = std::max<std::int32_t>(round_down(from - origin, gs) / gs, 0);
        std::int32_t c1 = std::min<std::int32_t>((to - origin + gs - 1) / gs, GRID_CELLS);
        for (std::int32_t c = c0; c < c1; ++c) {
            if (ch)
                s.put_cell_at(ch, attr, GRID_COLUMN + static_cast<int>(c), row);
            else
                s.set_attr_at(attr, GRID_COLUMN + static_cast<int>(c), row);
        }
    };
    const song::SongState& st = c_.song.state;
    if (c_.idle()) {
        const song::BlockSelection& sel = st.selection;
        if (sel.block_track != t) return;
        const song::TrackHeader& h = c_.song.slots[static_cast<std::size_t>(t)];
        // The track's length rounded up to whole steps: 18 beats with step 4 give 20. Selection
        // beats beyond that are pulled back to it, which is the cell just after the track.
        const std::int32_t limit = round_down(std::int32_t(h.beats) + gs - 1, gs);
        const bool begin_set = sel.begin_beat >= 0, end_set = sel.end_beat >= 0;
        // Mended: an unset selection draws nothing, and no mark leaves the grid.
        const std::int32_t begin = std::min<std::int32_t>(sel.begin_beat, limit);
        const std::int32_t end = std::min<std::int32_t>(sel.end_beat, limit);
        const std::uint8_t a = c_.config.A_GSEL();
        if (begin_set && end_set && begin < end) {
            paint(begin, end, a, 0);
        } else {
            // With one end set, or with the end not after the beginning, each set end is marked as
            // a single cell.
            if (begin_set) paint(begin, begin + 1, a, 0);
            if (end_set) paint(end, end + 1, a, 0);
        }
        return;
    }
    const RecordWindow w = c_.services.record_window();
    if (w.track != t || c_.pass_mode() < song::PASS_RECORD) return;
    const std::uint8_t a = c_.config.A_GREC();
    // With punch on, the whole window is filled with 'R'. Otherwise a single 'R' marks its start,
    // or the first cell when the start has scrolled off to the left.
    if (st.punch_on)
        paint(w.start, w.end, a, 'R');
    else
        paint(std::max<std::int32_t>(w.start, origin), std::max<std::int32_t>(w.start, origin) + 1, a, 'R');
}

}  // namespace seq::ui
