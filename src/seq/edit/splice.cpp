// The beat splice: plan, count, then rebuild the track in place.
//
// Layout of the result, with P the start's BEAT_MARK (or END) and Q the
// BEAT_MARK after the removed beats (P when nothing is removed):
//
//   [0, P)  cutoffs  pads  inserted  Q  reopens  (Q, cut)  truncation-offs  END
//
// `cut` is where the old tail stops: the marker that would be numbered
// 10000, or the END. Only the tail (Q, cut) is moved; everything else is
// written fresh from the plan.
#include "seq/edit/splice.h"

#include <algorithm>
#include <cstring>

namespace seq::edit {

using song::EventCell;
using song::Song;
using song::TrackHeader;

namespace {


// Index of the BEAT_MARK numbered beat, or of the END_MARK.
int index_of_beat(const EventCell* list, int beat) {
    int i = 1;
    while (!list[i].is_end_mark() && !(list[i].is_beat_mark() && list[i].beat_number() == beat)) ++i;
    return i;
}

// Release velocity of the note-off that ends the note-on at `on`, or the
// note-on's own last byte when it has none.
std::uint8_t release_of(const EventCell* on) {
    const std::uint8_t off = song::NOTE_OFF | on->channel();
    const std::uint8_t again = song::NOTE_ON | on->channel();
    for (const EventCell* c = on + 1; !c->is_end_mark(); ++c) {
        if (!c->is_event() || c->data1 != on->data1) continue;
        if (c->status == off) return c->data2;
        if (c->status == again) break;
    }
    return on->data2;
}

// The notes sounding just before list[at]: walking back, a note-on whose
// note-off was not met on the way. Their note-offs go to `offs`.
void collect_sounding_before(const EventCell* list, int at, song::NoteList& offs) {
    song::NoteSet seen;
    for (int i = at - 1; i > 0; --i) {
        const EventCell& c = list[i];
        if (!c.is_note()) continue;
        const int s = song::note_slot(c);
        if (seen.test(s)) continue;
        seen.set(s);
        if (c.is_note_on())
            offs.push(song::make_event(song::LAST_TICK, song::NOTE_OFF | c.channel(), c.data1, release_of(&c)));
    }
}

// The notes sounding just after list[from - 1] that end later: walking
// forward from `from`, a note-off whose note-on was not met first. The
// entries carry that note-off's channel, key and release velocity.
void collect_sounding_after(const EventCell* list, int from, song::NoteList& offs) {
    song::NoteSet seen;
    for (int i = from; !list[i].is_end_mark(); ++i) {
        const EventCell& c = list[i];
        if (!c.is_note()) continue;
        const int s = song::note_slot(c);
        if (seen.test(s)) continue;
        seen.set(s);
        if (c.is_note_off()) offs.push(c);
    }
}

// A copy's seals: note-ons for the notes that end in the list without
// beginning in it, note-offs for the notes still sounding at its end.
void collect_seals(const EventCell* first_mark, const EventCell* end, song::NoteList& head, song::NoteList& tail) {
    song::NoteSet seen;
    for (const EventCell* c = first_mark; c != end; ++c) {
        if (!c->is_note()) continue;
        const int s = song::note_slot(*c);
        if (seen.test(s)) continue;
        seen.set(s);
        if (c->is_note_off())
            head.push(song::make_event(0, song::NOTE_ON | c->channel(), c->data1, song::note_on_velocity(c->data2)));
    }
    seen.reset();
    for (const EventCell* c = end - 1; c >= first_mark; --c) {
        if (!c->is_note()) continue;
        const int s = song::note_slot(*c);
        if (seen.test(s)) continue;
        seen.set(s);
        if (c->is_note_on())
            tail.push(song::make_event(song::LAST_TICK, song::NOTE_OFF | c->channel(), c->data1, c->data2));
    }
}

// Where a source list lies, so it can be found again after the pool moved runs.
struct SourceRef {
    int slot = -1;
    std::ptrdiff_t offset = 0;
    const EventCell* fixed = nullptr;
};

SourceRef locate(const Song& song, const EventCell* p) {
    for (int s = 0; s < song::SLOT_COUNT; ++s) {
        if (!song.pool.has_run(s)) continue;
        const EventCell* base = song.pool.block_address(song.pool.run(s).first);
        if (p >= base && p < base + song.pool.run(s).count * song::BLOCK_CELLS)
            return SourceRef{s, p - base, nullptr};
    }
    return SourceRef{-1, 0, p};  // a top or bottom buffer: runs never move it
}

const EventCell* resolve(const Song& song, const SourceRef& r) {
    return r.slot < 0 ? r.fixed : song.slots[r.slot].events + r.offset;
}

// The plan of one splice, computed from the track as it is.
struct Plan {
    int cells = 0;  // cells of the track now (2 for a track without data)
    int beats = 0;
    int end = 0;    // index of the END_MARK
    int p = 0, q = 0, cut = 0;
    int removed = 0;
    int inserted_beats = 0;
    int pads = 0;
    int copies = 0;
    bool tail = false;      // a BEAT_MARK at q survives
    bool truncated = false;
    bool cut_notes = false;
    bool sounding = false;  // notes sound at the start
    // Source
    int source_beats = 0;
    int source_cells = 0;  // from its first BEAT_MARK up to its END
    int inserted_cells = 0;
    int final_cells = 0;
    int tail_cells = 0;  // cells kept from q up to the cut
};

// The note lists of one splice. They always fit; one static set, because a
// splice never runs twice at once (edits belong to the command context) and
// they are large.
struct SpliceNotes {
    song::NoteList cutoffs, reopens, trunc, head, tail;
    song::NoteSet held;  // notes that sound on through a mix

    void clear() {
        for (song::NoteList* l : {&cutoffs, &reopens, &trunc, &head, &tail}) l->clear();
        held.reset();
    }
};

// One splice's work: the request, the plan and the note lists, and its steps
// in the order splice() runs them.
struct SpliceWork {
    SpliceWork(const SpliceRequest& request, Song& s, SpliceNotes& notes)
        : rq(request), song(s), h(s.slots[request.slot]), cutoffs(notes.cutoffs), reopens(notes.reopens),
          trunc(notes.trunc), head(notes.head), tail(notes.tail), held(notes.held) {}

    bool plan_splice();
    bool rebuild_track();
    void reopen_notes();
    void close_dropped_notes();
    void update_summaries();
    void shift_loop_beat();
    void tell_outcome(SpliceOutcome& out);

    const SpliceRequest& rq;
    Song& song;
    TrackHeader& h;
    song::NoteList& cutoffs;
    song::NoteList& reopens;
    song::NoteList& trunc;
    song::NoteList& head;
    song::NoteList& tail;
    song::NoteSet& held;
    bool has_body = false;
    bool pure_delete = false;
    const EventCell* list = nullptr;  // the track's cells, or an empty body
    Plan pl;
    const EventCell* src_first = nullptr;
    // Where the rebuilt track holds the inserted cells, the BEAT_MARK at q,
    // the reopened notes and the truncation's note-offs.
    int ins_pos = 0, q_pos = 0, re_pos = 0, tr_pos = 0;
};

}  // namespace

int list_beats(const EventCell* list) {
    if (!list) return 0;
    int n = 0;
    for (const EventCell* c = list; !c->is_end_mark(); ++c)
        if (c->is_beat_mark()) ++n;
    return n;
}

int copies_that_fit(int start, int t, int count) {
    if (t <= 0 || count <= 0) return 0;
    // Copy k is inserted while start + 1 + k * t stays within 9998.
    const int room = song::LAST_BEAT - 1 - 1 - start;
    if (room < t) return 0;
    return std::min(count, room / t);
}

namespace {

// The whole result planned and counted before the track is touched; false
// when a pure delete finds no beat or the track would exceed its cells.
bool SpliceWork::plan_splice() {
    pl.cells = has_body ? h.cells : 2;
    pl.beats = has_body ? h.beats : 0;
    pl.end = pl.cells - 1;
    pl.p = rq.start < pl.beats ? index_of_beat(list, rq.start) : pl.end;
    if (pure_delete && pl.p == pl.end) return false;  // no such beat
    pl.removed = pl.p == pl.end ? 0 : std::min(rq.remove, pl.beats - rq.start);
    pl.q = pl.removed > 0 ? index_of_beat(list, rq.start + pl.removed) : pl.p;
    pl.pads = std::max(0, rq.start - pl.beats);

    if (rq.source) {
        src_first = rq.source;
        while (!src_first->is_beat_mark() && !src_first->is_end_mark()) ++src_first;
        const EventCell* src_end = song::Song::find_end(const_cast<EventCell*>(src_first));
        pl.source_beats = list_beats(src_first);
        pl.source_cells = static_cast<int>(src_end - src_first);
        if (rq.limit_copies)
            pl.copies = copies_that_fit(rq.start, pl.source_beats, rq.insert);
        else if (pl.source_beats > 0)
            pl.copies = std::min(rq.insert, (song::MAX_BEATS - rq.start) / pl.source_beats);
        pl.inserted_beats = pl.copies * pl.source_beats;
        if (pl.copies > 0 && rq.seal_copies) collect_seals(src_first, src_end, head, tail);
        pl.inserted_cells = pl.copies * (pl.source_cells + head.size() + tail.size());
    } else {
        pl.inserted_beats = std::min(rq.insert, song::MAX_BEATS - rq.start);
        pl.inserted_cells = pl.inserted_beats;
    }
    // Nothing inserted and nothing removed: at most the padding, no cutting.
    pl.cut_notes = rq.cut_notes && (pl.inserted_beats > 0 || pl.removed > 0);

    collect_sounding_before(list, pl.p, cutoffs);
    pl.sounding = !cutoffs.empty();
    if (!pl.cut_notes) cutoffs.clear();

    // The old tail from q on keeps its beats up to 9999.
    pl.cut = pl.end;
    if (pl.q != pl.end) {
        const int shift = pl.inserted_beats - pl.removed;
        const int first_dropped = song::MAX_BEATS - shift;  // old number of the first beat past 9999
        const int q_number = rq.start + pl.removed;
        if (first_dropped <= q_number)
            pl.cut = pl.q;
        else if (first_dropped < pl.beats)
            pl.cut = index_of_beat(list, first_dropped);
    }
    pl.tail = pl.q != pl.end && pl.cut > pl.q;
    pl.truncated = pl.cut != pl.end;
    if (pl.cut_notes && pl.tail) collect_sounding_after(list, pl.q + 1, reopens);
    if (pl.truncated) collect_sounding_after(list, pl.cut, trunc);  // candidates; fewer may be needed

    if (rq.keep_held_notes && pl.cut_notes && pl.tail) {
        held = cutoffs.keys() & reopens.keys();
        if (src_first && pl.copies > 0)
            for (const EventCell* c = src_first; !c->is_end_mark(); ++c)
                if (c->is_note()) held.reset(song::note_slot(*c));
        cutoffs.remove_keys(held);
        reopens.remove_keys(held);
    }

    pl.tail_cells = pl.tail ? pl.cut - pl.q : 0;
    pl.final_cells = pl.p + cutoffs.size() + pl.pads + pl.inserted_cells + pl.tail_cells +
                     (pl.tail ? reopens.size() : 0) + trunc.size() + 1;
    if (pl.final_cells > song::MAX_CELLS) return false;

    return true;
}

// The plan fits: the track's cells rebuilt in place; false when the pool
// cannot give the blocks (nothing changed then).
bool SpliceWork::rebuild_track() {
    const SourceRef src_ref = rq.source ? locate(song, src_first) : SourceRef{};
    const EventCell end_cell = list[pl.end];
    const EventCell q_cell = list[pl.q];
    if (!has_body || pl.final_cells > pl.cells) {
        if (!song.fit_run(rq.slot, pl.final_cells)) return false;
    }
    EventCell* L = h.events;
    if (!has_body) L[0] = song::make_start_mark();
    src_first = rq.source ? resolve(song, src_ref) : nullptr;

    const int cut_pos = pl.p;
    const int pad_pos = cut_pos + cutoffs.size();
    ins_pos = pad_pos + pl.pads;
    q_pos = ins_pos + pl.inserted_cells;
    re_pos = q_pos + 1;
    const int rest_pos = re_pos + reopens.size();
    tr_pos = pl.tail ? rest_pos + (pl.tail_cells - 1) : q_pos;
    const int end_pos = tr_pos + trunc.size();

    if (pl.tail)
        std::memmove(static_cast<void*>(L + rest_pos), static_cast<const void*>(L + pl.q + 1),
                     std::size_t(pl.tail_cells - 1) * sizeof(EventCell));
    std::copy(cutoffs.begin(), cutoffs.end(), L + cut_pos);
    const std::uint8_t empty_summary = !pl.cut_notes && pl.sounding ? song::SUM_NOTE : 0;
    for (int i = 0; i < pl.pads; ++i) L[pad_pos + i] = song::make_beat_mark(0, empty_summary);
    EventCell* out = L + ins_pos;
    if (src_first) {
        for (int k = 0; k < pl.copies; ++k) {
            *out++ = src_first[0];
            out = std::copy(head.begin(), head.end(), out);
            out = std::copy(src_first + 1, src_first + pl.source_cells, out);
            out = std::copy(tail.begin(), tail.end(), out);
        }
    } else {
        for (int i = 0; i < pl.inserted_beats; ++i) *out++ = song::make_beat_mark(0, empty_summary);
    }
    if (pl.tail) {
        L[q_pos] = q_cell;
        for (int i = 0; i < reopens.size(); ++i) L[re_pos + i] = song::EventCell{song::VOID_MARK, 0, 0, 0};
    }
    for (int i = 0; i < trunc.size(); ++i) L[tr_pos + i] = song::EventCell{song::VOID_MARK, 0, 0, 0};
    L[end_pos] = end_cell;
    h.cells = static_cast<std::uint16_t>(pl.final_cells);
    h.track_flags |= song::TF_DATA;
    if (pl.final_cells < pl.cells) song.fit_run(rq.slot, pl.final_cells);  // shrinking never fails
    L = h.events;
    song.renumber_beats_from(std::min(rq.start, pl.beats), rq.slot, L + pl.p);
    return true;
}

void SpliceWork::reopen_notes() {
    // Reopened notes take the velocity of the nearest earlier note cell of
    // their key: a note-on's velocity, or — when a note-off comes first, as
    // the cutoffs do — the release velocity of the note-off further on. The
    // search starts before what a replacement inserted, so replacing beats
    // reopens notes as deleting them would.
    EventCell* L = h.events;
    const int search_from = pl.removed > 0 ? ins_pos - 1 : q_pos - 1;
    for (int i = 0; i < reopens.size(); ++i) {
        const EventCell& off = reopens[i];
        std::uint8_t velocity = off.data2;
        for (int j = search_from; j > 0; --j) {
            const EventCell& c = L[j];
            if (!c.is_note() || c.channel() != off.channel() || c.data1 != off.data1) continue;
            if (c.is_note_on()) velocity = c.data2;
            break;
        }
        L[re_pos + i] = song::make_event(0, song::NOTE_ON | off.channel(), off.data1, song::note_on_velocity(velocity));
    }
}

// Notes that sounded into the dropped beats end at tick 191 of beat 9999.
void SpliceWork::close_dropped_notes() {
    if (!pl.truncated) return;
    EventCell* L = h.events;
    song::NoteSet wanted = trunc.keys();
    song::NoteSet seen;
    song::NoteSet sounding;
    for (int j = tr_pos - 1; j > 0; --j) {
        const EventCell& c = L[j];
        if (!c.is_note()) continue;
        const int s = song::note_slot(c);
        if (seen.test(s)) continue;
        seen.set(s);
        if (c.is_note_on() && wanted.test(s)) sounding.set(s);
    }
    int k = 0;
    for (const EventCell& off : trunc)
        if (sounding.test(song::note_slot(off)))
            L[tr_pos + k++] = song::make_event(song::LAST_TICK, off.status, off.data1, off.data2);
    if (k < trunc.size()) song.close_cells(rq.slot, L + tr_pos + k, trunc.size() - k);
}

// The pasted beats' summaries; a held note's beats are marked by hand.
void SpliceWork::update_summaries() {
    if (src_first && pl.copies > 0)
        song.recompute_summaries(rq.start, rq.start + pl.inserted_beats, rq.slot, song::SUMMARY_ALL);
    if (held.any()) {
        // The recomputation sees no cell of a note that spans its whole range.
        EventCell* mark = Song::find_beat(rq.start, h.events);
        for (int b = 0; b < pl.inserted_beats && mark->is_beat_mark(); ++b) {
            mark->data2 |= song::SUM_NOTE;
            mark = Song::find_beat(rq.start + b + 1, mark + 1);
        }
    }
}

// The looping beat follows the beats it stood on.
void SpliceWork::shift_loop_beat() {
    if (rq.shift_loop && h.loops != 0 && h.looping_beat >= rq.start) {
        int beat = h.looping_beat;
        if (rq.remove > 0 && beat < rq.start + rq.remove)
            beat = rq.start;
        else
            beat = beat - rq.remove + pl.inserted_beats;
        h.looping_beat = static_cast<std::uint16_t>(std::clamp(beat, 0, song::LAST_BEAT));
    }
}

// What the splice did, for the edits that rejoin the notes it split.
void SpliceWork::tell_outcome(SpliceOutcome& out) {
    out.inserted_beats = pl.inserted_beats;
    out.removed_beats = pl.removed;
    out.closed_at_start = cutoffs.keys();
    if (src_first && pl.copies > 0) {
        out.opened_at_start = head.keys();
        out.closed_at_end = tail.keys();
    }
    out.opened_at_end = pl.tail ? reopens.keys() : song::NoteSet{};
}

}  // namespace

bool splice(Song& song, const SpliceRequest& rq, SpliceOutcome* outcome) {
    SpliceOutcome scratch;
    SpliceOutcome& out = outcome ? *outcome : scratch;
    out = SpliceOutcome{};
    if (!song::is_track_slot(rq.slot) || rq.start < 0 || rq.start > song::LAST_BEAT || rq.remove < 0 || rq.insert < 0)
        return false;
    TrackHeader& h = song.slots[rq.slot];
    const bool has_body = h.holds_data() && h.events && h.cells >= 2;
    const bool pure_delete = rq.remove > 0 && rq.insert == 0;
    if (!has_body && (pure_delete || (rq.remove == 0 && rq.insert == 0))) return false;

    static const EventCell empty_body[2] = {song::make_start_mark(), song::make_end_mark()};

    static SpliceNotes notes;
    notes.clear();

    SpliceWork w(rq, song, notes);
    w.has_body = has_body;
    w.pure_delete = pure_delete;
    w.list = has_body ? h.events : empty_body;
    if (!w.plan_splice() || !w.rebuild_track()) return false;
    w.reopen_notes();
    w.close_dropped_notes();
    w.update_summaries();
    w.shift_loop_beat();
    w.tell_outcome(out);
    return true;
}

}  // namespace seq::edit
