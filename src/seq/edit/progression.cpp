/*
 * Steps through a span of ticks and puts a note or an event at the stepped positions, its value
 * taken from a bent line plus a random term. Both progressions share the same shape: check the
 * slot, give it a body if it has no cells, then compute, clamp and insert at each position. The
 * last inserted cell is handed on as the search hint, which works because positions only increase.
 * Notes go through place_note, which updates the beat summaries itself; events are inserted
 * directly, so their summaries are recomputed once at the end.
 */
#include "seq/edit/progression.h"

#include <algorithm>

#include "seq/edit/event_edit.h"
#include "seq/song/note_set.h"
#include "seq/edit/place_note.h"

namespace seq::edit {

using song::TICKS_PER_BEAT;

std::int64_t progression_value(int from, int to, int curve, std::int64_t d, std::int64_t span, bool bender) {
    if (span <= 0) return from;
    std::int64_t c = curve;
    std::int64_t square = span * span;
    if (bender) {
        c /= 40;
        square /= 40;
    }
    const std::int64_t bend = square == 0 ? 0 : 4 * c * (span - d) * d / square;
    return from + bend + d * (std::int64_t{to} - from) / span;
}

namespace {

bool has_body(song::Song& song, int track) { return song.slot(track).events || song.create_track(1, track); }

void summarise_span(song::Song& song, int track, std::int32_t start, std::int32_t end, int which) {
    song.recompute_summaries(std::max(start / TICKS_PER_BEAT, 0), std::min(end / TICKS_PER_BEAT, song::MAX_BEATS - 1),
                             track, which);
}

}  // namespace

EditResult note_progression(song::Song& song, int track, const NoteProgression& p, Random& random) {
    if (!song::is_track_slot(track)) return fail(Error::progression_failed);
    if (!has_body(song, track)) return fail(Error::not_enough_memory);
    const std::int64_t span = std::int64_t{p.end} - p.start;
    const int step = std::max(1, p.step);
    song::EventCell* hint = nullptr;
    // The max lets an end before the start still give one pass; the break on span <= 0 then ends
    // the loop.
    for (std::int64_t pos = p.start; pos <= std::max<std::int64_t>(p.end, p.start); pos += step) {
        const std::int64_t d = pos - p.start;
        std::int64_t key = progression_value(p.start_key, p.end_key, p.curve, d, span, false) +
                           random_term(random, p.random);
        const std::int64_t velocity = progression_value(p.start_velocity, p.end_velocity, 0, d, span, false);
        key = std::clamp<std::int64_t>(key, 0, 127);
        const int v = static_cast<int>(std::clamp<std::int64_t>(velocity, 0, 127));
        // Skipped only after the random draw, so silent notes use up the sequence like sounding
        // ones.
        if (v == 0) continue;
        const NoteSpec note{static_cast<int>(pos / TICKS_PER_BEAT), static_cast<int>(pos % TICKS_PER_BEAT),
                            p.length, p.channel & 0x0F, static_cast<int>(key), v, v};
        const NotePlacement r = place_note(song, note, track, hint);
        if (r.placed()) hint = r.note_on;
        if (span <= 0) break;
    }
    return done(Info::progression_done);
}

EditResult event_progression(song::Song& song, int track, const EventProgression& p, Random& random) {
    if (!song::is_track_slot(track)) return fail(Error::progression_failed);
    if (!has_body(song, track)) return fail(Error::not_enough_memory);
    const std::int64_t span = std::int64_t{p.end} - p.start;
    const int step = std::max(1, p.step);
    const int lo = song::event_value_min(p.kind), hi = song::event_value_max(p.kind);
    const bool bender = p.kind == song::EVENT_BENDER;
    // Lies outside any clamped value, so the first position always writes an event.
    std::int64_t written = INT64_MIN;
    song::EventCell* hint = nullptr;
    EditResult result = done(Info::progression_done);
    for (std::int64_t pos = p.start; pos <= std::max<std::int64_t>(p.end, p.start); pos += step) {
        const std::int64_t value =
            std::clamp<std::int64_t>(progression_value(p.start_value, p.end_value, p.curve, pos - p.start, span, bender) +
                                         random_term(random, p.random),
                                     lo, hi);
        // From 0 to 2 over 48 ticks at step 12 the values are 0, 0, 1, 1, 2, so events go in at 0,
        // 24 and 48 only.
        if (value != written) {
            const song::EventCell c = kind_event(p.kind, p.channel, static_cast<int>(value));
            song::EventCell* in = song.insert_event(static_cast<int>(pos / TICKS_PER_BEAT),
                                                    static_cast<int>(pos % TICKS_PER_BEAT), c.status, c.data1,
                                                    c.data2, track, hint, false);
            if (!in) {
                result = fail(Error::progression_failed);
                // Leaves the loop rather than returning, so the events already inserted still
                // reach the summaries.
                break;
            }
            hint = in;
            written = value;
        }
        if (span <= 0) break;
    }
    summarise_span(song, track, p.start, std::max(p.end, p.start), song::SUMMARY_OTHERS);
    return result;
}

}  // namespace seq::edit
