// Beat summaries: one bit per event kind held by each beat (see cell.h),
// drawn by the song views and used by the visibility filter.
//
// A note marks its own beat and every beat it sounds through. A range is
// summarised note by note: forward from each note-on to its end, back from
// each note-off to its note-on, which may lie before the range. When no
// event precedes the range's first marker (always so from beat 0 of a
// well-formed track) one pass does the same work: see summarise_in_one_pass.
#include <algorithm>
#include <array>

#include "seq/song/song.h"

namespace seq::song {

namespace {

// Forward from a note-on: its beat's following markers sound until the
// note-off (or a new note-on of the key, or the end, or past the range).
void mark_note_forward(EventCell* note_on, int to_beat) {
    const std::uint8_t off = NOTE_OFF | note_on->channel();
    const std::uint8_t on = NOTE_ON | note_on->channel();
    for (EventCell* c = note_on + 1; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            if (c->beat_number() > to_beat) return;
            c->data2 |= SUM_NOTE;
        } else if (c->is_event() && c->data1 == note_on->data1 &&
                   (c->status == off || c->status == on)) {
            return;
        }
    }
}

// Backward from a note-off to its note-on: every marker passed and the
// note-on's own beat sound. A note-off without partner marks nothing more.
void mark_note_backward(EventCell* note_off) {
    EventCell* partner = Song::find_note_on(note_off);
    if (!partner) return;
    for (EventCell* c = note_off - 1; c != partner; --c)
        if (c->is_beat_mark()) c->data2 |= SUM_NOTE;
    for (EventCell* c = partner - 1; !c->is_start_mark(); --c) {
        if (c->is_beat_mark()) {
            c->data2 |= SUM_NOTE;
            return;
        }
    }
}

// One pass from `first`, the first marker of the range, with no event before
// it. Every note cell is then visited, and the search back from a note-off
// only finds beats the search forward from its note-on has marked. So a
// marker sounds exactly when, for some channel and key, the last note cell
// before it is a note-on.
void summarise_in_one_pass(EventCell* first, int to_beat, std::uint8_t keep, int which) {
    std::array<std::uint16_t, 256> held{};  // per key (all of data1), a bit per channel
    int held_count = 0;
    EventCell* mark = first;
    EventCell* c = first;
    for (; !c->is_end_mark(); ++c) {
        if (c->is_beat_mark()) {
            if (c->beat_number() > to_beat) return;
            mark = c;
            c->data2 &= keep;
            if (held_count > 0) c->data2 |= SUM_NOTE;
            continue;
        }
        if (!c->is_event()) continue;
        const std::uint8_t cls = c->status_class();
        if (cls == NOTE_ON || cls == NOTE_OFF) {
            if (!(which & SUMMARY_NOTES)) continue;
            mark->data2 |= SUM_NOTE;
            std::uint16_t& channels = held[c->data1];
            const std::uint16_t bit = static_cast<std::uint16_t>(1u << c->channel());
            if (cls == NOTE_ON && !(channels & bit)) {
                channels |= bit;
                ++held_count;
            } else if (cls == NOTE_OFF && (channels & bit)) {
                channels &= static_cast<std::uint16_t>(~bit);
                --held_count;
            }
        } else if (which & SUMMARY_OTHERS) {
            mark->data2 |= summary_bit_of_status(c->status);
        }
    }
    c->data2 = END_SUMMARISED;
}

}  // namespace

void Song::recompute_summaries(int from_beat, int to_beat, int slot, int which) {
    if (!is_slot(slot) || which < SUMMARY_NOTES || which > SUMMARY_ALL) return;
    TrackHeader& h = slots[slot];
    if (!h.events || h.cells < 2) return;
    from_beat = std::max(from_beat, 0);
    to_beat = std::min(to_beat, LAST_BEAT);
    if (from_beat > to_beat) return;

    const std::uint8_t keep = which == SUMMARY_NOTES ? 0xFE : which == SUMMARY_OTHERS ? 0x81 : 0x80;
    EventCell* first = h.events;
    while (!first->is_end_mark() && !(first->is_beat_mark() && first->beat_number() >= from_beat))
        ++first;
    const bool no_event_before = std::none_of(h.events, first, [](const EventCell& e) { return e.is_event(); });
    if (first->is_beat_mark() && no_event_before) {
        summarise_in_one_pass(first, to_beat, keep, which);
        return;
    }

    EventCell* c = first;
    for (; !c->is_end_mark(); ++c) {
        if (!c->is_beat_mark()) continue;
        if (c->beat_number() > to_beat) break;
        c->data2 &= keep;
    }
    if (c->is_end_mark()) c->data2 = END_SUMMARISED;

    EventCell* mark = nullptr;
    for (EventCell* p = first; !p->is_end_mark(); ++p) {
        if (p->is_beat_mark()) {
            if (p->beat_number() > to_beat) break;
            mark = p;
            continue;
        }
        if (!p->is_event() || !mark) continue;
        const std::uint8_t cls = p->status_class();
        if (cls == NOTE_ON || cls == NOTE_OFF) {
            if (!(which & SUMMARY_NOTES)) continue;
            mark->data2 |= SUM_NOTE;
            if (cls == NOTE_ON)
                mark_note_forward(p, to_beat);
            else
                mark_note_backward(p);
        } else if (which & SUMMARY_OTHERS) {
            mark->data2 |= summary_bit_of_status(p->status);
        }
    }
}

}  // namespace seq::song
