// Jokers, loops, punch, the event filter and the Global view's moves.
#include "seq/edit/markers.h"

#include <algorithm>
#include <array>

namespace seq::edit {

using song::SongPosition;
using song::SongState;

namespace {

constexpr int KEY_ENTER = 13;

std::int64_t abs_of(int beat) { return std::int64_t(beat) * song::TICKS_PER_BEAT; }

// Moves the jokers at or after `from` by `delta` beats within 0..9999 and
// keeps the list ascending: moving left can carry a joker below others.
void move_jokers(SongState& state, int delta) {
    // Compared in ticks: with the transport at beat 8, tick 1, a joker on beat 8 is already behind
    // and stays.
    const std::int64_t from = state.transport().absolute();
    std::array<int, song::Jokers::MAX> beats{};
    const int n = state.jokers.size();
    for (int i = 0; i < n; ++i) {
        int b = state.jokers[i];
        if (abs_of(b) >= from) b = std::clamp(b + delta, 0, song::LAST_BEAT);
        beats[i] = b;
    }
    // With the transport at beat 8, jokers 6 and 8 moved by -4 become 6 and 4, and are put back as
    // 4 and 6. joker_next and joker_previous rely on the ascending order.
    std::sort(beats.begin(), beats.begin() + n);
    state.jokers.clear();
    for (int i = 0; i < n; ++i) state.jokers.add(beats[i]);
}

// Rounds toward minus infinity, where plain division would go toward zero: with unit 4, 10 gives 8
// and -3 gives -4.
int round_down(int beat, int unit) {
    if (unit <= 1) return beat;
    const int q = beat / unit;
    return (beat < 0 && beat % unit != 0 ? q - 1 : q) * unit;
}

// With unit 4, 9 gives 12 and 8 stays 8.
int round_up(int beat, int unit) { return unit <= 1 ? beat : round_down(beat + unit - 1, unit); }

bool matches(const song::EventCell& c, int filter) {
    if (filter == FILTER_OFF) return true;
    const std::uint8_t cls = filter_status(filter);
    if (cls == song::TEMPO_CHANGE) return c.status_class() == song::TEMPO_CHANGE;
    return c.status_class() == cls;
}

// Beat of the first event of the kind at or after beat `from`, or -1.
int next_event_beat(const song::TrackHeader& h, int from, int filter) {
    // Stays below any `from` of 0 or more until the first beat mark, so no event before that mark
    // can match.
    int beat = -1;
    for (int i = 1; i < h.cells; ++i) {
        const song::EventCell& c = h.events[i];
        if (c.is_beat_mark()) {
            beat = c.beat_number();
        } else if (c.is_event() && beat >= from && matches(c, filter)) {
            return beat;
        }
    }
    return -1;
}

// Beat of the last event of the kind at or before (beat, 191), or -1.
int previous_event_beat(const song::TrackHeader& h, int upto, int filter) {
    int beat = -1;
    int found = -1;
    for (int i = 1; i < h.cells; ++i) {
        const song::EventCell& c = h.events[i];
        if (c.is_beat_mark()) {
            beat = c.beat_number();
            if (beat > upto) break;
        } else if (c.is_event() && matches(c, filter)) {
            // Overwritten by each later match, so the last one before the break remains.
            found = beat;
        }
    }
    return found;
}

}  // namespace

// With a full list nothing happens. The tick is ignored: a joker stands on a whole beat.
void joker_insert(SongState& state) {
    if (state.jokers.full()) return;
    state.jokers.add(std::clamp(state.transport().beat, 0, song::LAST_BEAT));
}

// Clears the whole unit the transport stands in, not just one beat: at beat 10 with unit 4, the
// jokers on 8 to 11 go.
void joker_delete(SongState& state, int unit) {
    unit = std::max(unit, 1);
    const int q = std::max(state.transport().beat, 0) / unit;
    // Goes backwards, so that a removal does not shift entries still to be looked at.
    for (int i = state.jokers.size() - 1; i >= 0; --i)
        if (state.jokers[i] / unit == q) state.jokers.remove_at(i);
}

// Looks from one display unit ahead: at beat 8 with unit 4, a joker on 10 is passed over and one
// on 12 is found.
std::optional<SongPosition> joker_next(const SongState& state, int display_unit) {
    const std::int64_t from = state.transport().absolute() + abs_of(std::max(display_unit, 1));
    for (int b : state.jokers)
        if (abs_of(b) >= from) return SongPosition{b, 0};
    return std::nullopt;
}

// Finds the last joker strictly before the transport. With jokers 4 and 12, beat 12 tick 0 leads
// to 4 and beat 12 tick 5 to 12. When no joker lies before, it goes to the song's start; only an
// empty list gives no position.
std::optional<SongPosition> joker_previous(const SongState& state) {
    const int n = state.jokers.size();
    if (n == 0) return std::nullopt;
    const std::int64_t at = state.transport().absolute();
    int i = 0;
    while (i < n && abs_of(state.jokers[i]) < at) ++i;
    if (i == n) return SongPosition{state.jokers[n - 1], 0};
    if (i == 0) return SongPosition{0, 0};
    return SongPosition{state.jokers[i - 1], 0};
}

void joker_right(SongState& state, int display_unit) { move_jokers(state, std::max(display_unit, 1)); }

void joker_left(SongState& state, int display_unit) { move_jokers(state, -std::max(display_unit, 1)); }

void joker_clear(SongState& state) { state.jokers.clear(); }

// rank counts from 0; one past the end goes to the last joker.
std::optional<SongPosition> joker_goto(const SongState& state, int rank) {
    const int n = state.jokers.size();
    if (n == 0 || rank < 0) return std::nullopt;
    return SongPosition{state.jokers[std::min(rank, n - 1)], 0};
}

void loop_toggle(song::Song& song) {
    const int t = std::clamp(song.state.current_track, 0, song::TRACK_COUNT - 1);
    song.slots[t].loops ^= song::LOOPS_OFF;
    // song_length follows every change of a loop flag or looping beat in these functions, once all
    // tracks concerned are set.
    song.song_length();
}

void loop_all(song::Song& song, bool on) {
    for (int t = 0; t < song::TRACK_COUNT; ++t) {
        // The flag is inverted: a set LOOPS_OFF bit means no looping, so switching on clears it.
        if (on)
            song.slots[t].loops &= static_cast<std::uint8_t>(~song::LOOPS_OFF);
        else
            song.slots[t].loops |= song::LOOPS_OFF;
    }
    song.song_length();
}

EditResult loop_set(song::Song& song, const EditCursor& at) {
    song.slots[std::clamp(at.track, 0, song::TRACK_COUNT - 1)].looping_beat =
        static_cast<std::uint16_t>(std::clamp(at.beat, 0, song::LAST_BEAT));
    song.song_length();
    return done(Info::looping_beat_set);
}

// Only the beat of the cursor is used; its track plays no part.
EditResult loop_set_all(song::Song& song, const EditCursor& at) {
    for (int t = 0; t < song::TRACK_COUNT; ++t)
        song.slots[t].looping_beat = static_cast<std::uint16_t>(std::clamp(at.beat, 0, song::LAST_BEAT));
    song.song_length();
    return done(Info::looping_beat_set);
}

// Afterwards punch_in < punch_out holds. The in point wins: 20 and 12 become 20 and 21. It stops
// at LAST_BEAT - 1 so that the out point behind it still fits.
void punch_normalise(SongState& state) {
    state.punch_in = std::clamp(state.punch_in, 0, song::LAST_BEAT - 1);
    state.punch_out = std::clamp(state.punch_out, 0, song::LAST_BEAT);
    if (state.punch_in >= state.punch_out) state.punch_out = state.punch_in + 1;
}

void punch_set_in(SongState& state, int beat) {
    state.punch_in = beat;
    punch_normalise(state);
}

// A beat at or before the in point does not move that point; the out point lands one beat after
// it.
void punch_set_out(SongState& state, int beat) {
    state.punch_out = beat;
    punch_normalise(state);
}

EditResult punch_toggle(SongState& state) {
    state.punch_on = !state.punch_on;
    punch_normalise(state);
    return done(state.punch_on ? Info::punch_on : Info::punch_off);
}

// Case matters: 'A' and 'a' pick different filters. The numbers must agree with filter_status,
// which computes the status class from them. An unknown key keeps the current filter.
int filter_for_key(int key, int current) {
    switch (key) {
    case 'n': return 0;
    case 'A': return 1;
    case 'c': return 2;
    case 'p': return 3;
    case 'a': return 4;
    case 'b': return 5;
    case 't': return 6;
    case 'f':
    case KEY_ENTER: return FILTER_OFF;
    default: return current;
    }
}

// Each number is one status class above NOTE_ON: 2 gives NOTE_ON + 0x20, control change in MIDI.
// FILTER_OFF and numbers out of range give 0.
std::uint8_t filter_status(int filter) {
    return filter >= 0 && filter < FILTER_OFF ? static_cast<std::uint8_t>(song::NOTE_ON + 0x10 * filter) : 0;
}

// Computes the target in 64 bits and lets it run out of range; the clamp and the rounding to the
// display step come once, at the end.
SongPosition global_move(const song::Song& song, GlobalMove move, SongPosition from, int track,
                         const MoveGrid& grid, int filter) {
    const int step = std::max(grid.display_unit, 1);
    const int unit = std::max(grid.unit, 1);
    const song::TrackHeader& h = song.slots[std::clamp(track, 0, song::TRACK_COUNT - 1)];
    // Guards the event searches and the end move: a track without data or cells is treated as
    // having no events.
    const bool body = h.holds_data() && h.events && h.cells >= 2;
    std::int64_t beat = from.beat;
    int tick = from.tick;
    switch (move) {
    case GlobalMove::home: beat = 0; tick = 0; break;
    case GlobalMove::left: beat -= step; break;
    case GlobalMove::right: beat += step; break;
    case GlobalMove::ctrl_left: beat -= grid.zoomed ? unit : 8 * unit; break;
    case GlobalMove::ctrl_right: beat += grid.zoomed ? unit : 8 * unit; break;
    case GlobalMove::alt_left: beat -= 8 * unit; break;
    case GlobalMove::alt_right: beat += 8 * unit; break;
    case GlobalMove::end:
        // A track of 13 beats with step 4 ends at 16; without a body the move goes to the last
        // beat.
        beat = body ? round_up(h.beats, step) : song::LAST_BEAT;
        tick = 0;
        break;
    case GlobalMove::tab: {
        // The search starts one step on, so it leaves the step shown now. If it finds nothing, the
        // plain step remains as the move.
        beat += step;
        tick = 0;
        const int found = body ? next_event_beat(h, static_cast<int>(std::clamp<std::int64_t>(beat, 0, song::LAST_BEAT)), filter) : -1;
        if (found >= 0) beat = found;
        break;
    }
    case GlobalMove::shift_tab: {
        // The search goes back from the last tick of the beat before. At beat 0 this gives -1,
        // which skips the search and is clamped to 0 below.
        beat -= 1;
        tick = song::LAST_TICK;
        const int found = body && beat >= 0 ? previous_event_beat(h, static_cast<int>(std::min<std::int64_t>(beat, song::LAST_BEAT)), filter) : -1;
        if (found >= 0) beat = found;
        break;
    }
    }
    SongPosition to{static_cast<std::int32_t>(std::clamp<std::int64_t>(beat, 0, song::LAST_BEAT)), tick};
    // A real move lands on a display step at tick 0: from beat 5 right by 4 gives 9, then 8. An
    // event found on beat 10 also shows as 8. A move that the clamp stops in place, such as left
    // from beat 0 tick 7, returns the position unrounded.
    if (to.beat != from.beat || to.tick != from.tick) to = SongPosition{round_down(to.beat, step), 0};
    return to;
}

}  // namespace seq::edit
