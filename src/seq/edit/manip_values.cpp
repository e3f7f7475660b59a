// Value manipulations: one walk over the block's events, each cell changed
// where it stands.
#include "seq/edit/manip_values.h"

#include <cstdlib>

namespace seq::edit {

using song::EventCell;
using song::Song;

namespace {

// Calls f(cell, t) for every event cell of the block.
template <class F>
void for_each_event(Song& song, const ManipBlock& b, F f) {
    song::TrackHeader& h = song.slots[b.slot];
    // No beat mark seen yet; events met before the block's begin beat are passed over by the test
    // below.
    int beat = -1;
    for (int i = begin_index(song, b); i < h.cells; ++i) {
        // A reference into the track itself: f changes the cell in place and must not insert or
        // remove cells, as the walk goes on by index.
        EventCell& c = h.events[i];
        if (c.is_end_mark()) return;
        if (c.is_beat_mark()) {
            beat = c.beat_number();
            if (beat >= b.end) return;
            continue;
        }
        if (c.is_event() && beat >= b.begin) f(c, position_of(beat - b.begin, c.tick));
    }
}

// Notes and poly aftertouch are ruled out before the number is compared, so they never match,
// whatever event_number_of returns for them.
bool of_number(const EventCell& c, int number) {
    return !c.is_note() && c.status_class() != song::POLY_AFTERTOUCH && song::event_number_of(c) == number;
}

}  // namespace

// Clamps only at the end, so an intermediate sum may leave the range. With A 10, B 50, C 100,
// value 100 and t 96 it is 10 + 50 + 50 = 110 before the random term.
int changed_value(int value, std::int64_t t, const ValueFormula& f, int lo, int hi, Random& random) {
    std::int64_t v = f.a + std::int64_t{value} * f.b / 100;
    if (f.c != 0) v += t * f.c / song::TICKS_PER_BEAT;
    v += random_term(random, f.rnd);
    return clamp_to(v, lo, hi);
}

// The sign of the threshold picks the side that changes. Threshold 64 and ratio 200 turn 40 into
// 64 - 12 = 52; threshold -64 turns 100 into 64 + 18 = 82. A ratio below 100 spreads instead: at
// 50, that 100 reaches 136 and is clamped to 127. Ratio 0 changes nothing, which also avoids a
// division by zero.
int compressed_velocity(int v, int threshold, int ratio) {
    const int level = std::abs(threshold);
    const bool change = threshold >= 0 ? v < level : v > level;
    if (!change || ratio == 0) return v;
    return clamp_to(level + std::int64_t{v - level} * 100 / ratio, 0, 127);
}

// The bender is centred on 0 and the other kinds on 64: bender -10 becomes 54, and a value of 100
// becomes bender 36. The clamp then uses the range of the new kind.
int renumbered_value(int value, int from, int to) {
    if (from == song::EVENT_BENDER && to != song::EVENT_BENDER) value += 64;
    if (from != song::EVENT_BENDER && to == song::EVENT_BENDER) value -= 64;
    return clamp_to(value, song::event_value_min(to), song::event_value_max(to));
}

EditResult set_channel(Song& song, const ManipBlock& b, int channel) {
    const int nibble = (channel - 1) & 0x0F;
    // Only the low four bits change, so the kind of event is kept.
    auto set = [nibble](EventCell& c) { c.status = static_cast<std::uint8_t>((c.status & 0xF0) | nibble); };
    // A note changes as a whole, by its note-on: a note-off that changed
    // alone would leave its note sounding on the old channel for ever.
    for_each_event(song, b, [&](EventCell& c, std::int64_t) {
        if (c.is_note_off()) return;
        // The note-off may lie beyond the block's end, where this walk does not come. It is looked
        // up while the note-on still has its old channel.
        if (c.is_note_on())
            if (EventCell* off = Song::find_note_off(&c)) set(*off);
        set(c);
    });
    return done(Info::channel_set);
}

EditResult change_velocity(Song& song, const ManipBlock& b, const ValueFormula& f, Random& random) {
    for_each_event(song, b, [&](EventCell& c, std::int64_t t) {
        if (c.is_note()) c.data2 = static_cast<std::uint8_t>(changed_value(c.data2, t, f, 0, 127, random));
    });
    return done(Info::velocity_changed);
}

EditResult compress(Song& song, const ManipBlock& b, int threshold, int ratio) {
    for_each_event(song, b, [&](EventCell& c, std::int64_t) {
        if (c.is_note()) c.data2 = static_cast<std::uint8_t>(compressed_velocity(c.data2, threshold, ratio));
    });
    return done(Info::compressed);
}

EditResult change_event_values(Song& song, const ManipBlock& b, int number, const ValueFormula& f,
                               Random& random) {
    const int lo = song::event_value_min(number), hi = song::event_value_max(number);
    for_each_event(song, b, [&](EventCell& c, std::int64_t t) {
        if (!of_number(c, number)) return;
        song::set_event_value(c, number, changed_value(song::event_value_of(c), t, f, lo, hi, random));
    });
    return done(Info::event_values_changed);
}

EditResult renumber_events(Song& song, const ManipBlock& b, int from, int to) {
    // With equal numbers the walk would still write the plain status and so lose the events'
    // channels.
    if (from != to) {
        for_each_event(song, b, [&](EventCell& c, std::int64_t) {
            if (!of_number(c, from)) return;
            // Read before the status changes, while the cell still is an event of the old kind.
            const int value = renumbered_value(song::event_value_of(c), from, to);
            c.status = song::status_of_event_number(to);
            song::set_event_value(c, to, value);
        });
        // The changed cells now count as another kind of event in their beats; notes were not
        // touched, so only that part of the summaries is redone.
        song.recompute_summaries(b.begin, b.end - 1, b.slot, song::SUMMARY_OTHERS);
    }
    return done(Info::renumbered);
}

}  // namespace seq::edit
