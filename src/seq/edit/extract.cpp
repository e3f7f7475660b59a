/*
 * Removes matching cells from a tick range in two stages: one walk turns them into void cells, so
 * the cells keep their places while it runs, then the voids are dropped together and the beat
 * summaries rebuilt. extract_notes and extract_events share that walk and differ in the test they
 * pass in, which itself voids the cell before returning true.
 */
#include "seq/edit/extract.h"

#include "seq/edit/note_find.h"

namespace seq::edit {

using song::EventCell;
using song::TICKS_PER_BEAT;

namespace {

constexpr EventCell VOID{song::VOID_MARK, 0, 0, 0};

// The wanted channel counts from 1, a cell's from 0: 10 matches cells whose channel() is 9.
bool channel_matches(const EventCell& c, int channel) { return channel == 0 || c.channel() == channel - 1; }

// Marks the cells `chosen` picks in the range as void, then removes them and
// recomputes the summaries from the range on.
template <class Choose>
EditResult extract(song::Song& song, int track, const Extraction& x, Choose chosen) {
    if (!song::is_track_slot(track) || !song.slot(track).events) return fail(Error::unable_to_filter_out);
    EventCell* cells = song.slots[track].events;
    std::int64_t beat = 0;
    int count = 0;
    for (EventCell* c = cells + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            beat = c->beat_number();
            continue;
        }
        const std::int64_t pos = beat * TICKS_PER_BEAT + c->tick;
        if (pos >= x.end) break;
        if (pos >= x.start && chosen(c)) ++count;
    }
    if (count > 0) {
        song.remove_void(track);
        // Runs to the last beat rather than to x.end, because a removed note's note-off may lie
        // far beyond the range.
        song.recompute_summaries(x.start / TICKS_PER_BEAT, song::MAX_BEATS - 1, track, song::SUMMARY_ALL);
    }
    return done(Info::filter_out_done);
}

}  // namespace

EditResult extract_notes(song::Song& song, int track, const Extraction& x) {
    return extract(song, track, x, [&](EventCell* c) {
        if (!c->is_note_on() || c->data1 < x.min || c->data1 > x.max || !channel_matches(*c, x.channel)) return false;
        // The search starts from the note-on, so it comes before that cell is voided.
        if (EventCell* off = song::Song::find_note_off(c)) *off = VOID;
        *c = VOID;
        return true;
    });
}

EditResult extract_events(song::Song& song, int track, int kind, const Extraction& x) {
    return extract(song, track, x, [&](EventCell* c) {
        if (!is_event_of(*c, kind) || (kind != song::EVENT_TEMPO && !channel_matches(*c, x.channel))) return false;
        const int v = song::event_value_of(*c);
        if (v < x.min || v > x.max) return false;
        *c = VOID;
        return true;
    });
}

}  // namespace seq::edit
