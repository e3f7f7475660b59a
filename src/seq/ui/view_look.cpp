// The Look view: statistics of the current track.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "seq/ui/text_views.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

// Rows 6 to 43 make 38 lines per column, so the four columns hold 152 lines, skipped rows
// included.
constexpr int FIRST_ROW = 6;
constexpr int LAST_ROW = 43;
// The first column is the widest because its time line takes 23 characters: a 14-character label
// and "00h00m00s".
constexpr int COLUMNS[] = {1, 25, 43, 61};

// The range starts outside the keys 0..127, so the first counted note replaces both ends; highest
// still at -1 means no note was counted.
struct TrackCounts {
    int beats = 0;
    int note_on = 0, note_on0 = 0, note_off = 0;
    int lowest = 128, highest = -1;
    int tempo = 0, program = 0, bender = 0, mono_aft = 0, poly_aft = 0, controllers = 0;
    std::array<int, 128> per_controller{};
};

// Walks the cells until the end mark or h.cells, whichever comes first. It reads h.events without
// a test, so the caller must have ruled out a track without cells.
TrackCounts count_cells(const song::TrackHeader& h) {
    TrackCounts n;
    for (int i = 0; i < h.cells; ++i) {
        const song::EventCell& e = h.events[i];
        if (e.is_beat_mark()) ++n.beats;
        if (e.is_end_mark()) break;
        if (!e.is_event()) continue;
        // With the top bit forced on, the high nibble can be compared with the full MIDI status
        // values: 0x15 becomes 0x95 and counts as 0x90.
        const int status = e.status | 0x80;
        switch (status & 0xF0) {
        case 0x90:
            // In MIDI a note-on with velocity 0 ends a note, so it gets its own count and leaves
            // the key range alone.
            if (e.data2 == 0) {
                ++n.note_on0;
                break;
            }
            ++n.note_on;
            n.lowest = std::min<int>(n.lowest, e.data1);
            n.highest = std::max<int>(n.highest, e.data1);
            break;
        case 0x80: ++n.note_off; break;
        case 0xA0: ++n.poly_aft; break;
        case 0xB0:
            ++n.controllers;
            // The mask keeps the index inside the 128 counters whatever the data byte holds.
            ++n.per_controller[e.data1 & 0x7F];
            break;
        case 0xC0: ++n.program; break;
        case 0xD0: ++n.mono_aft; break;
        case 0xE0: ++n.bender; break;
        case 0xF0: ++n.tempo; break;
        default: break;
        }
    }
    return n;
}

// Lines written down the rows, then in the next column; "" skips a row.
class Columns {
public:
    Columns(Screen& s) : s_(s) {}
    // An empty text still uses up its row. The 39th line lands at column 25, row 6; once the
    // fourth column is full, further lines are dropped.
    void line(const std::string& text) {
        if (column_ >= std::size(COLUMNS)) return;
        if (!text.empty()) {
            s_.set_pos(COLUMNS[column_], row_);
            s_.put_text(text);
        }
        if (++row_ > LAST_ROW) {
            row_ = FIRST_ROW;
            ++column_;
        }
    }
    template <class... A>
    void linef(const char* format, A... args) {
        // Longer text is cut to 79 characters.
        char buf[80];
        std::snprintf(buf, sizeof buf, format, args...);
        line(buf);
    }

private:
    Screen& s_;
    int row_ = FIRST_ROW;
    std::size_t column_ = 0;
};

// Beats played, the loops included: 9999 for an endless loop.
int total_beats(const song::TrackHeader& h, int beats) {
    if (!h.looping_on()) return beats;
    if (h.loop_count() == song::LOOPS_ENDLESS) return song::MAX_BEATS - 1;
    // With 16 beats, a loop back to beat 8 and a loop count of 3 the total is 16 + 3 * 8 = 40. A
    // looping beat past the end adds nothing instead of a negative length.
    return beats + h.loop_count() * std::max(beats - static_cast<int>(h.looping_beat), 0);
}

}  // namespace

void draw_look_view(UiContext& c, int redraw) {
    const int track = c.current_track();
    if (redraw == REDRAW_NONE && track == c.ui.drawn.track && c.ui.drawn.view == VIEW_LOOK) return;
    song::TrackHeader& h = c.track();
    Screen& s = c.screen;
    clear_view(c, "LOOK VIEW", 2);
    show_track_title(c, track, h.name);
    s.set_current_attr(c.config.A_GEN());
    Columns out(s);
    // Must come before count_cells, which reads the cells unchecked.
    if (!h.holds_data() || !h.events || h.cells == 0) {
        out.line("Empty track...");
        return;
    }
    const TrackCounts n = count_cells(h);
    // Drawing has a side effect here: while idle the counted beats replace the header's own
    // number; during a pass the header is left as it is.
    if (c.idle()) h.beats = static_cast<std::uint16_t>(n.beats);
    const int total = total_beats(h, n.beats);
    const int tempo = std::max(c.song.state.initial_tempo, 1);
    // Only the initial tempo enters, not the tempo events in the track: 200 beats at 120 give 100
    // seconds, shown as 00h01m40s. The lower bound of 1 on tempo prevents a division by zero.
    const long seconds = static_cast<long>(total) * 60 / tempo;
    out.linef("total time  : %02ldh%02ldm%02lds", seconds / 3600, seconds / 60 % 60, seconds % 60);
    out.linef("nb beats    : %d", n.beats);
    out.linef("nb beats tot: %d", total);
    out.linef("size (evts) : %u", static_cast<unsigned>(h.cells));
    const song::RunEntry& run = c.song.pool.run(track);
    if (!run.empty()) {
        out.linef("ptr/nblocks : %d:%d", static_cast<int>(run.first), song::blocks_for_cells(h.cells));
        out.linef("block/width : %d:%d", static_cast<int>(run.first), static_cast<int>(run.count));
    }
    out.line("");
    out.linef("nb note on  : %d", n.note_on);
    out.linef("nb note on0 : %d", n.note_on0);
    out.linef("nb note off : %d", n.note_off);
    if (n.highest >= 0) {
        out.linef("lower note  : %d", n.lowest);
        out.linef("upper note  : %d", n.highest);
    }
    out.line("");
    out.linef("nb tempo    : %d", n.tempo);
    out.linef("nb prog     : %d", n.program);
    out.linef("nb bender   : %d", n.bender);
    out.linef("nb mono aft : %d", n.mono_aft);
    out.linef("nb poly aft : %d", n.poly_aft);
    out.linef("nb ctrl tot : %d", n.controllers);
    out.line("");
    // At most 20 lines come before this list, which leaves 132 of the 152, enough even if all 128
    // controllers occur.
    for (int k = 0; k < 128; ++k)
        if (n.per_controller[static_cast<std::size_t>(k)]) out.linef("nb c%03d : %d", k, n.per_controller[static_cast<std::size_t>(k)]);
}

}  // namespace seq::ui
