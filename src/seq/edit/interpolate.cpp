/*
 * Replaces one kind's events in a range by samples of the lines joining them. The old events are
 * first copied out as points and the whole output is computed from that copy, so a written value
 * never feeds a later one. Only when there is output and room for it are the old cells voided and
 * removed, the new ones inserted and the summaries recomputed.
 */
#include "seq/edit/interpolate.h"

#include <algorithm>
#include <vector>

#include "seq/edit/event_edit.h"
#include "seq/edit/note_find.h"

namespace seq::edit {

using song::EventCell;
using song::TICKS_PER_BEAT;

namespace {

struct Point {
    std::int64_t pos;
    std::uint8_t status;
    int value;
};

// The events of the kind in track order, with their positions.
std::vector<Point> points_of(const song::Song& song, int track, int kind) {
    std::vector<Point> out;
    const song::TrackHeader& h = song.slot(track);
    std::int64_t beat = 0;
    for (const EventCell* c = h.events + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) beat = c->beat_number();
        else if (is_event_of(*c, kind)) out.push_back({beat * TICKS_PER_BEAT + c->tick, c->status, song::event_value_of(*c)});
    }
    return out;
}

}  // namespace

EditResult interpolate(song::Song& song, int track, const Interpolation& in) {
    if (!song::is_track_slot(track) || song.is_empty(track)) return fail(Error::track_empty);
    // Positions are built from the numbers in the beat marks, so these are put right first.
    song.renumber_beats(track);
    const song::TrackHeader& h = song.slot(track);
    // Last tick of the track: 4 beats give 4 * 192 - 1 = 767. When end is clipped to it, an old
    // event on that very tick stays, as end is not included.
    const std::int64_t last = std::int64_t{h.beats} * TICKS_PER_BEAT - 1;
    const std::int64_t start = in.start, end = std::min<std::int64_t>(in.end, last);
    // With a step of 0 the sampling loop would never advance.
    const std::int64_t step = std::max(1, in.step);
    const std::vector<Point> pts = points_of(song, track, in.kind);

    // The output, computed from the events as they are.
    std::vector<Point> out;
    std::size_t right = 0;  // first point after P
    std::int64_t written = INT64_MIN;
    for (std::int64_t p = start; p == start || p < end; p += step) {
        while (right < pts.size() && pts[right].pos <= p) ++right;
        const Point* l = right > 0 ? &pts[right - 1] : nullptr;
        const Point* r = right < pts.size() ? &pts[right] : nullptr;
        if (!l) continue;  // nothing to start from yet
        std::int64_t value;
        const std::int64_t since = p - l->pos;
        if (in.keep_gaps && since >= 2 * step) {
            // Forgetting the last value lets the first sample after a gap be written even if it
            // equals the one before.
            written = INT64_MIN;
            continue;
        }
        if (in.keep_gaps && since >= step) {
            value = l->value;
        } else {
            // The divisor stays above zero: a right event lies after p, hence after l, and without
            // one the distance is 100.
            const std::int64_t rp = r ? r->pos : l->pos + 100, rv = r ? r->value : l->value;
            // From 10 at tick 0 to 20 at tick 48, p = 12 gives 10 + 12 * 10 / 48 = 12, the
            // fraction dropped.
            value = l->value + since * (rv - l->value) / (rp - l->pos);
        }
        if (value != written) {
            out.push_back({p, l->status, static_cast<int>(value)});
            written = value;
        }
    }
    if (out.empty()) return fail(Error::unable_to_interpolate);

    // Room first: nothing is removed unless the result fits.
    int removed = 0;
    for (const Point& pt : pts)
        if (pt.pos >= start && pt.pos < end) ++removed;
    const int cells_after = h.cells - removed + static_cast<int>(out.size());
    if (cells_after > song::MAX_CELLS || !song.fit_run(track, std::max<int>(h.cells, cells_after)))
        return fail(Error::unable_to_interpolate);

    std::int64_t beat = 0;
    EventCell* cells = song.slots[track].events;
    for (EventCell* c = cells + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            beat = c->beat_number();
            continue;
        }
        const std::int64_t pos = beat * TICKS_PER_BEAT + c->tick;
        if (pos >= start && pos < end && is_event_of(*c, in.kind)) *c = EventCell{song::VOID_MARK, 0, 0, 0};
    }
    song.remove_void(track);

    EditResult result = done(Info::interpolation_done);
    EventCell* hint = nullptr;
    for (const Point& pt : out) {
        EventCell c{0, pt.status, 0, 0};
        song::set_event_value(c, in.kind, pt.value);
        if (in.kind == song::EVENT_TEMPO) c.status = pt.status;
        EventCell* at = song.insert_event(static_cast<int>(pt.pos / TICKS_PER_BEAT),
                                          static_cast<int>(pt.pos % TICKS_PER_BEAT), c.status, c.data1, c.data2,
                                          track, hint, false);
        if (!at) {
            result = fail(Error::unable_to_interpolate);
            break;
        }
        // Output positions ascend, so the next search can start at the cell just inserted.
        hint = at;
    }
    // The max covers an end before start, where the sample at start is still taken.
    song.recompute_summaries(static_cast<int>(start / TICKS_PER_BEAT),
                             static_cast<int>(std::max(start, end) / TICKS_PER_BEAT), track, song::SUMMARY_OTHERS);
    return result;
}

}  // namespace seq::edit
