// Time expand, quantize, time glide, humanize: walks over the block's notes
// (and, for expand and glide, its other events) that move each one.
#include "seq/edit/manip_time.h"

#include <algorithm>
#include <cstdlib>

namespace seq::edit {

using song::EventCell;
using song::Song;

namespace {

// Calls handle(cell) for every note-on (or other event) of the block not yet
// done, walking forwards or backwards. `handle` must mark the cell done or
// take it away.
template <class Handle>
void walk(Song& song, const ManipBlock& b, bool forwards, WalkFor what, Handle handle) {
    int i = forwards ? begin_index(song, b) : song.slots[b.slot].cells - 2;
    for (;;) {
        const BlockCell c = forwards ? next_in_block(song, b, i, what) : prev_in_block(song, b, i, what);
        if (!c) return;
        if (!handle(c)) return;
        i = forwards ? std::max(1, c.index - WALK_SLACK) : c.index + WALK_SLACK;
    }
}

// Moves one event (neither note-on nor note-off) to `position`; false when
// it found no place there and is lost.
bool move_event(Song& song, int slot, const BlockCell& c, std::int64_t position, bool after_equal) {
    const int at = move_cell(song, slot, c.index, position, after_equal);
    if (at < 0) {
        song.remove_cell(song.slots[slot].events + c.index, slot);
        return false;
    }
    mark_done(song.slots[slot].events[at]);
    return true;
}

std::int32_t to_length(std::int64_t l) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(l, 1, POSITION_LIMIT));
}

// Moves every note, then every other event, of the block by `where`;
// returns how many were lost.
template <class Where, class Length>
int move_all(Song& song, const ManipBlock& b, bool forwards, Where where, Length length) {
    int lost = 0;
    walk(song, b, forwards, WalkFor::notes, [&](const BlockCell& c) {
        auto note = lift_note(song, b.slot, c.index, c.beat);
        if (!note) return true;
        if (!move_lifted(song, b.slot, *note, where(note->position), length(note->length)).placed()) {
            lose(song, b.slot, *note);
            ++lost;
        }
        return true;
    });
    walk(song, b, forwards, WalkFor::others, [&](const BlockCell& c) {
        const std::int64_t p = position_of(c.beat, song.slots[b.slot].events[c.index].tick);
        if (!move_event(song, b.slot, c, where(p), !forwards)) ++lost;
        return true;
    });
    finish_moves(song, b.slot);
    return lost;
}

}  // namespace

EditResult time_expand(Song& song, const ManipBlock& b, int rate) {
    const std::int64_t base = position_of(b.begin, 0);
    const int lost = move_all(
        song, b, rate < 100, [&](std::int64_t p) { return base + rate * (p - base) / 100; },
        [&](std::int32_t l) { return to_length(std::int64_t{rate} * l / 100); });
    return done(lost ? Info::expanded_lost : Info::expanded);
}

EditResult time_glide(Song& song, const ManipBlock& b, int d) {
    const int lost = move_all(
        song, b, d < 0, [&](std::int64_t p) { return std::max<std::int64_t>(p + d, 0); },
        [](std::int32_t l) { return l; });
    return done(lost ? Info::glided_lost : Info::glided);
}

std::int64_t quantized_position(std::int64_t p, int divisor, int rate, int swing) {
    const std::int64_t step = song::TICKS_PER_BEAT / std::max(divisor, 1);
    const std::int64_t period = 2 * step;
    const std::int64_t shift = period * swing / 100;
    const std::int64_t even = (step + p) / period * period;
    const std::int64_t odd = (step + p - shift) / period * period + shift;
    std::int64_t q = std::llabs(odd - p) < std::llabs(even - p) ? odd : even;
    if (rate > 0) q += rate * (p - q) / 100;
    return q;
}

MoveResult quantize(Song& song, const ManipBlock& b, int divisor, int rate, int swing) {
    MoveResult out{done(Info::quantized)};
    walk(song, b, true, WalkFor::notes, [&](const BlockCell& c) {
        EventCell& on = song.slots[b.slot].events[c.index];
        const std::int64_t p = position_of(c.beat, on.tick);
        const std::int64_t q = quantized_position(p, divisor, rate, swing);
        if (q == p) {
            mark_done(on);
            return true;
        }
        auto note = lift_note(song, b.slot, c.index, c.beat);
        if (!note) return true;
        if (!move_lifted(song, b.slot, *note, q, note->length).placed()) {
            ++out.unmoved;
            if (!put_back(song, b.slot, *note)) lose(song, b.slot, *note);
        }
        return true;
    });
    finish_moves(song, b.slot);
    return out;
}

MoveResult humanize(Song& song, const ManipBlock& b, int max, Random& random) {
    MoveResult out{done(Info::humanized)};
    walk(song, b, true, WalkFor::notes, [&](const BlockCell& c) {
        auto note = lift_note(song, b.slot, c.index, c.beat);
        if (!note) return true;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::int64_t q = std::max<std::int64_t>(note->position + random_term(random, max), 0);
            if (move_lifted(song, b.slot, *note, q, note->length).placed()) return true;
        }
        ++out.unmoved;
        if (put_back(song, b.slot, *note)) return true;
        // Only a full pool can refuse a note its own old place.
        lose(song, b.slot, *note);
        out.result = fail(Error::humanization_failed);
        return false;
    });
    finish_moves(song, b.slot);
    return out;
}

}  // namespace seq::edit
