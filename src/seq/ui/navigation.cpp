/*
 * Turns cursor keys, prompts and menu letters into changes of the current track, the transport
 * position and the display grid. compute_grid must set the unit before it is used: the time cursor
 * jumps by it, and apply_grid rounds the block and the punch range to it. A track's increment
 * exists twice, as flags and a divisor in the track header and as ticks in the UiState.
 * select_track copies the first into the second, so a change to the header counts only after it
 * has run.
 */
#include "seq/ui/navigation.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string>

namespace seq::ui {

using namespace shared::screen;

namespace {


// The largest multiple of the increment that is still a tick of the beat.
int last_tick_step(int increment) { return (song::LAST_TICK / increment) * increment; }

}  // namespace

// --- grid ---------------------------------------------------------------

std::int32_t round_down(std::int32_t beat, int step) {
    if (step <= 1) return beat;
    std::int32_t q = beat / step;
    // Division truncates towards zero, so a negative beat off the grid needs one step more: -5
    // with step 4 gives q = -1, corrected to -2, and the result is -8.
    if (beat % step != 0 && beat < 0) --q;
    return q * step;
}

// Tries the finest scale first. A unit of 4 beats is 768 ticks: 8 ticks a column would need 96
// columns, 12 need 64, so the result is 12.
int ticks_per_column_for(int unit) {
    static constexpr std::array<int, 11> CHOICES = {3, 6, 8, 12, 16, 24, 32, 48, 64, 96, 192};
    for (int v : CHOICES)
        if (unit * song::TICKS_PER_BEAT / v <= 75) return v;
    return CHOICES.back();
}

void compute_grid(UiState& ui, const song::SongState& state) {
    ui.unit = (ui.grid_flags & GRID_MEASURES) ? state.beats_per_measure : state.unzoom;
    // The lower bound of 1 matters because the unit is used as a divisor; the upper bound of 48
    // still fits the Note view, at 192 ticks a column.
    ui.unit = std::clamp(ui.unit, 1, 48);
    ui.grid_step = (ui.grid_flags & GRID_ZOOMED) ? 1 : ui.unit;
}

// To be called after the grid settings have changed, since the rounding overwrites the stored
// block and punch beats and the old values cannot be had back by zooming in again.
void apply_grid(UiContext& c) {
    UiState& ui = c.ui;
    song::SongState& st = c.song.state;
    ui.time_kind = 0;
    compute_grid(ui, st);
    ui.ticks_per_column = ticks_per_column_for(ui.unit);
    // Zoomed, a grid step is one beat, so the marks are on the grid already; time_mode also keeps
    // its former value.
    if (ui.grid_flags & GRID_ZOOMED) return;
    ui.time_mode = (ui.grid_flags & GRID_MEASURES) ? 1 : 2;
    const int u = ui.unit;
    song::BlockSelection& sel = st.selection;
    // A negative beat means that this end of the block is not set, and it must stay negative.
    if (sel.begin_beat >= 0) sel.begin_beat = static_cast<std::int16_t>(round_down(sel.begin_beat, u));
    if (sel.end_beat >= 0) {
        // The end is rounded up so that the block still covers what it did: with a unit of 4,
        // beats 5 to 9 become 4 to 12.
        sel.end_beat = static_cast<std::int16_t>(round_down(sel.end_beat + u - 1, u));
        // A block from 8 to 8 stays empty after rounding, so its end moves on to 9.
        if (sel.begin_beat == sel.end_beat) ++sel.end_beat;
    }
    st.punch_in = round_down(st.punch_in, u);
    st.punch_out = round_down(st.punch_out, u);
    // Both punch ends are rounded down and can meet: with a unit of 4, 5 and 7 both become 4, and
    // the range is then 4 to 5.
    if (st.punch_in == st.punch_out) ++st.punch_out;
}

// --- current track ------------------------------------------------------

int increment_ticks(std::uint8_t unit_flags, std::uint8_t divisor) {
    // Divisor 0 stands for the finest increment, one tick, and must not reach the division below.
    // Otherwise divisor 16 gives 192 / 16 = 12 ticks, or 128 / 16 = 8 with triplets.
    if (divisor == 0) return 1;
    return ((unit_flags & song::UNIT_TRIPLETS) ? 128 : 192) / divisor;
}

void select_track(UiContext& c, bool force) {
    int& t = c.song.state.current_track;
    t = std::clamp(t, 0, song::TRACK_COUNT - 1);
    // increment_track remembers whose settings are loaded. A caller that changed the header of the
    // same track must pass force, or the old increment stays in use.
    if (t == c.ui.increment_track && !force) return;
    const song::TrackHeader& h = c.track();
    c.ui.increment_track = t;
    c.ui.unit_flags = h.unit_flags;
    c.ui.increment_divisor = h.increment_divisor;
    // A divisor above 192 would give 0 ticks, and the cursor code divides by the increment.
    c.ui.increment = std::max(1, increment_ticks(h.unit_flags, h.increment_divisor));
}

namespace {

// The target may lie outside the tracks, as with Ctrl+Up on track 2, which asks for -3;
// select_track clamps it to 0.
bool move_track(UiContext& c, int to) {
    c.song.state.current_track = to;
    select_track(c, false);
    return true;
}

}  // namespace

bool track_cursor_key(UiContext& c, KeyCode key) {
    const int t = c.current_track();
    switch (key) {
    case key::UP: return move_track(c, t - 1);
    case key::DOWN: return move_track(c, t + 1);
    case key::PGUP: return move_track(c, 0);
    case key::PGDOWN: return move_track(c, song::TRACK_COUNT - 1);
    case key::CTRL_UP: return move_track(c, t - 5);
    case key::CTRL_DOWN: return move_track(c, t + 5);
    default: return false;
    }
}

bool track_page_key(UiContext& c, KeyCode key) {
    const int t = c.current_track();
    switch (key) {
    case key::PGUP: return move_track(c, t - 1);
    case key::PGDOWN: return move_track(c, t + 1);
    case key::CTRL_PGUP: return move_track(c, t - 5);
    case key::CTRL_PGDOWN: return move_track(c, t + 5);
    default: return false;
    }
}

// --- time cursor --------------------------------------------------------

bool move_time_cursor(KeyCode key, TimeCursor& cur, int increment, int unit, std::int32_t last_beat) {
    // Both values are used as divisors below, so neither may be 0.
    const int i = std::max(1, increment);
    const int u = std::max(1, unit);
    std::int32_t& b = cur.beat;
    int& t = cur.tick;
    switch (key) {
    case key::HOME:
        b = (b / u) * u;
        t = 0;
        return true;
    // Goes to the last increment step of the unit's last beat: from beat 5 with unit 4 and
    // increment 48, to beat 7, tick 144.
    case key::END:
        // Mended: the end of the unit is never past the last beat of a track.
        b = std::min((b / u + 1) * u - 1, song::LAST_BEAT);
        t = last_tick_step(i);
        return true;
    case key::LEFT:
        // A tick between two steps is only rounded down to the nearer step on the left (50 becomes
        // 48 with increment 48). From tick 0 the cursor enters the previous beat at 192 - 48 =
        // 144, and at 0:0 it stays.
        if (t % i == 0) {
            if (t >= i) {
                t -= i;
            } else if (b > 0) {
                --b;
                t += song::TICKS_PER_BEAT - i;
            }
        }
        t = (t / i) * i;
        return true;
    case key::RIGHT:
        // With increment 48, tick 144 would reach 192, so the cursor goes on to tick 0 of the next
        // beat. On the last beat it only falls back to a step.
        if (t + i < song::TICKS_PER_BEAT) {
            t += i;
        } else if (b < song::LAST_BEAT) {
            ++b;
            t += i - song::TICKS_PER_BEAT;
        }
        t = (t / i) * i;
        return true;
    case key::CTRL_LEFT:
        b = std::max<std::int32_t>(b - 1, 0);
        t = 0;
        return true;
    case key::CTRL_RIGHT:
        b = std::min<std::int32_t>(b + 1, song::LAST_BEAT);
        t = 0;
        return true;
    case key::CTRL_HOME:
        b = 0;
        t = 0;
        return true;
    case key::CTRL_END:
        // A track without cells has no last beat: the cursor goes to 0:0.
        if (last_beat < 0) {
            b = 0;
            t = 0;
        } else {
            b = std::min(last_beat, song::LAST_BEAT);
            t = last_tick_step(i);
        }
        return true;
    case key::ALT_LEFT:
        // Jumps a whole unit or not at all, so the place within the unit is kept; the key counts
        // as taken even when nothing moves.
        if (b - u >= 0) {
            b -= u;
            t = 0;
        }
        return true;
    case key::ALT_RIGHT:
        if (b + u <= song::LAST_BEAT) {
            b += u;
            t = 0;
        }
        return true;
    default: return false;
    }
}

bool move_time_cursor(UiContext& c, KeyCode key) {
    song::SongPosition p = c.song.state.transport();
    // The transport may stand outside the range the cursor works in, so it is clamped before any
    // key is applied.
    TimeCursor cur{std::clamp<std::int32_t>(p.beat, 0, song::LAST_BEAT), std::clamp(p.tick, 0, song::LAST_TICK)};
    std::int32_t last = -1;
    if (key == key::CTRL_END) {
        const int t = c.current_track();
        // Renumbering has to precede the reading of the beat count. A count of 0 makes last -1,
        // which sends the cursor to 0:0.
        c.song.renumber_beats(t);
        last = c.song.slots[static_cast<std::size_t>(t)].beats - 1;
    }
    if (!move_time_cursor(key, cur, c.ui.increment, c.ui.unit, last)) return false;
    c.song.state.set_transport(cur.beat, cur.tick);
    return true;
}

void set_increment(UiContext& c) {
    c.messages.clear_message();
    song::TrackHeader& h = c.track();
    std::uint8_t flags = h.unit_flags;
    std::uint8_t divisor = h.increment_divisor;
    if (flags & song::UNIT_BY_DIVISIONS) {
        std::string text;
        c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        if (c.prompts.edit_text("Increment by divisions (0,64,32,16,8,4,2[t])", text, 3)) {
            int n = std::atoi(text.c_str());
            // Zero, one or a text without a leading number chooses divisor 0, an increment of one
            // tick; other numbers fall to the next lower power of two, so 20 becomes 16.
            if (n < 2) {
                divisor = 0;
            } else {
                divisor = 2;
                for (int d : {4, 8, 16, 32, 64})
                    if (d <= n) divisor = static_cast<std::uint8_t>(d);
            }
            // The t may follow one digit or two, as in 8t and 16t.
            bool triplet = (text.size() > 1 && text[1] == 't') || (text.size() > 2 && text[2] == 't');
            if (triplet)
                flags |= song::UNIT_TRIPLETS;
            else
                flags &= static_cast<std::uint8_t>(~song::UNIT_TRIPLETS);
        }
    } else {
        int value = increment_ticks(flags, divisor);
        c.screen.set_pos(TEXT_FIRST_COLUMN, MESSAGE_ROW);
        int r = c.prompts.edit_number("Increment by ticks (1,2,3,4,6,8,12,16,24,32,48,64,96)=", value, 1, 96,
                                      NO_KEY, 0);
        if (r == 1 || r == 2) {
            int inc = 1;
            // Takes the largest listed increment not above the typed number: 20 becomes 16.
            for (int v : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96})
                if (v <= value) inc = v;
            // Multiples of 3 divide 192 and are stored plain (12 as divisor 16); the others divide
            // 128 and need the triplet flag (16 as divisor 8). Either way increment_ticks gives
            // back the same number.
            if (inc % 3 == 0) {
                flags &= static_cast<std::uint8_t>(~song::UNIT_TRIPLETS);
                divisor = static_cast<std::uint8_t>(192 / inc);
            } else {
                flags |= song::UNIT_TRIPLETS;
                divisor = static_cast<std::uint8_t>(128 / inc);
            }
        }
    }
    h.unit_flags = flags;
    h.increment_divisor = divisor;
    // The track is the same as before, so only a forced call loads the new increment.
    select_track(c, true);
    c.messages.clear_message();
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

// --- goto ---------------------------------------------------------------

void goto_beat(UiContext& c, std::int32_t beat) {
    c.song.state.set_transport(std::clamp<std::int32_t>(beat, 0, song::LAST_BEAT), 0);
}

void goto_joker(UiContext& c) {
    c.ui.show_jokers = true;
    c.screen.clear_line(MESSAGE_ROW);
    KeyCode k = c.prompts.ask_key("Goto joker (A..Z) ");
    c.messages.clear_message();
    // ask_key returns letters in upper case, so this range is enough; another key leaves the
    // position alone.
    if (k < 'A' || k > 'Z') return;
    const song::Jokers& j = c.song.state.jokers;
    // A letter past the last joker goes to the last one: with three jokers, F leads to the third.
    if (!j.empty()) goto_beat(c, j[std::min<int>(k - 'A', j.size() - 1)]);
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
}

void goto_menu(UiContext& c) {
    if (!c.idle()) return;
    c.menus.show_menu("Goto: block $begin $end - punch $in $out - $joker - $loop", MESSAGE_LINE);
    KeyCode k = c.keyboard.wait_key();
    if (k >= 'A' && k <= 'Z') k += 'a' - 'A';
    const song::SongState& st = c.song.state;
    const song::TrackHeader& h = c.track();
    switch (k) {
    case 'b':
        if (st.selection.begin_beat >= 0) goto_beat(c, st.selection.begin_beat);
        break;
    case 'e':
        if (st.selection.end_beat >= 0) goto_beat(c, st.selection.end_beat);
        break;
    case 'i': goto_beat(c, st.punch_in); break;
    case 'o': goto_beat(c, st.punch_out); break;
    case 'j': goto_joker(c); break;
    case 'l':
        if (h.looping_on()) goto_beat(c, h.looping_beat);
        break;
    default: break;
    }
    // Taking the maximum keeps a stronger redraw that was already requested.
    c.ui.redraw = std::max(c.ui.redraw, REDRAW_PARTS);
    c.messages.clear_message();
}

}  // namespace seq::ui
