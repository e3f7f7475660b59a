// The mix of a track window with copies of a list, beat by beat.
#include "seq/edit/mix.h"

#include <algorithm>
#include <array>
#include <memory>

#include "seq/song/note_set.h"

namespace seq::edit {

using song::EventCell;
using song::Song;

namespace {


// Sounding notes of one stream: by (channel, key) for its own note-offs,
// and a count per key for the other stream's overlap test.
struct Voices {
    song::NoteSet on;
    // A count and not a flag, because one key can sound on several channels at once: key 60 on two
    // channels gives 2, and key_sounds(60) stays true after the first of the two note-offs.
    std::array<std::uint8_t, 128> per_key{};

    bool key_sounds(int key) const { return per_key[key & 0x7F] != 0; }
    // A second note-on of a note already sounding is not counted again, so a single stop brings
    // the key's count back down and it cannot go below zero.
    void start(const EventCell& c) {
        const int s = song::note_slot(c);
        if (!on.test(s)) {
            on.set(s);
            ++per_key[c.data1 & 0x7F];
        }
    }
    // False means the note was not sounding in this stream. mix_beats relies on that to drop the
    // note-off of a note-on it dropped earlier.
    bool stop(const EventCell& c) {
        const int s = song::note_slot(c);
        if (!on.test(s)) return false;
        on.reset(s);
        --per_key[c.data1 & 0x7F];
        return true;
    }
};

// Stream A: the track's events from a beat on, with their beat relative to it.
class TrackStream {
public:
    // `mark` is the window's first beat mark, or the end mark when the track stops before the
    // window; in that case the stream is done from the start. Otherwise advance() steps off the
    // mark onto the first event, with beat_ still 0.
    TrackStream(EventCell* mark, int beats) : c_(mark), beats_(beats) {
        if (c_->is_end_mark()) return;
        advance();
    }
    bool done() const { return c_->is_end_mark() || beat_ >= beats_; }
    int beat() const { return beat_; }
    const EventCell& cell() const { return *c_; }
    void next() { advance(); }

private:
    // Stops on the next event, or on the beat mark that opens beat `beats_`, which makes done()
    // true. Cells that are neither events nor beat marks, such as void cells, are passed over.
    void advance() {
        for (++c_; !c_->is_end_mark(); ++c_) {
            if (c_->is_beat_mark()) {
                if (++beat_ >= beats_) return;
                continue;
            }
            if (c_->is_event()) return;
        }
    }
    EventCell* c_;
    int beats_;
    int beat_ = 0;
};

// Stream B: sealed copies of the list, one after the other.
class CopyStream {
public:
    CopyStream(const EventCell* first_mark, const EventCell* end, int copies, int beats)
        : first_(first_mark), end_(end), beats_(beats) {
        t_ = 0;
        for (const EventCell* c = first_; c != end_; ++c)
            if (c->is_beat_mark()) ++t_;
        // A list without a beat mark gives no copies, as its copies would take up no beats to be
        // placed in.
        copies_ = t_ > 0 ? copies : 0;
        // Seals, as a paste builds them.
        song::NoteSet seen;
        // A note whose first cell in the list is a note-off was started before the list, so every
        // copy opens it with a note-on at tick 0. Only the first cell of each channel and key
        // decides.
        for (const EventCell* c = first_; c != end_; ++c) {
            if (!c->is_note() || seen.test(song::note_slot(*c))) continue;
            seen.set(song::note_slot(*c));
            if (c->is_note_off())
                head_.push(song::make_event(0, song::NOTE_ON | c->channel(), c->data1, song::note_on_velocity(c->data2)));
        }
        seen.reset();
        // The same test from the back: a note whose last cell is a note-on is still sounding at
        // the list's end, and gets a note-off at the last tick of the copy's last beat.
        for (const EventCell* c = end_ - 1; c >= first_; --c) {
            if (!c->is_note() || seen.test(song::note_slot(*c))) continue;
            seen.set(song::note_slot(*c));
            if (c->is_note_on())
                tail_.push(song::make_event(song::LAST_TICK, song::NOTE_OFF | c->channel(), c->data1, c->data2));
        }
        begin_copy();
    }
    bool done() const { return copy_ >= copies_ || beat() >= beats_; }
    // With a list of 2 beats, local beat 1 of the second copy (copy_ 1) is beat 1 * 2 + 1 = 3 of
    // the window.
    int beat() const { return copy_ * t_ + local_beat_; }
    const EventCell& cell() const { return current_; }
    void next() { step(); }

private:
    enum class Section { head, body, tail };

    void begin_copy() {
        part_ = Section::head;
        index_ = 0;
        src_ = first_;
        local_beat_ = 0;
        step_into();
    }
    // Positions on the next cell of the current copy (or the next copy).
    void step_into() {
        // Each pass hands out one cell and returns, or falls through to the next section: head at
        // tick 0 of the first beat, body, then tail at the last tick of the last beat. This keeps
        // a copy's cells in time order, which the merge depends on.
        while (copy_ < copies_) {
            if (part_ == Section::head) {
                if (index_ < head_.size()) {
                    current_ = head_[index_];
                    return;
                }
                part_ = Section::body;
            }
            if (part_ == Section::body) {
                // src_ is incremented before it is looked at. That skips the copy's first beat
                // mark, so local_beat_ stays 0 in the first beat, and on later calls it leaves the
                // event already handed out.
                for (++src_; src_ != end_; ++src_) {
                    if (src_->is_beat_mark()) {
                        ++local_beat_;
                        continue;
                    }
                    if (src_->is_event()) {
                        current_ = *src_;
                        return;
                    }
                }
                part_ = Section::tail;
                index_ = 0;
                local_beat_ = t_ - 1;
            }
            if (index_ < tail_.size()) {
                current_ = tail_[index_];
                return;
            }
            ++copy_;
            if (copy_ >= copies_) return;
            part_ = Section::head;
            index_ = 0;
            src_ = first_;
            local_beat_ = 0;
        }
    }
    void step() {
        // The body needs no step here, since step_into() moves src_ itself; head and tail are
        // walked by index_.
        if (part_ != Section::body) ++index_;
        step_into();
    }

    const EventCell* first_;
    const EventCell* end_;
    int beats_;
    int t_ = 0;
    int copies_ = 0;
    int copy_ = 0;
    Section part_ = Section::head;
    int index_ = 0;
    const EventCell* src_ = nullptr;
    int local_beat_ = 0;
    EventCell current_{};
    song::NoteList head_, tail_;
};

}  // namespace

MixBuffer mix_beats(Song& song, int slot, int start, const EventCell* source, int copies, int beats) {
    if (!song::is_track_slot(slot) || !source || beats < 0 || start < 0) return {};
    song::TrackHeader& h = song.slots[slot];
    // Stands in for a slot without usable cells, so the mix then holds the copies alone. It is
    // shared and static, and the track's cells are only read here.
    static const EventCell empty_body[2] = {song::make_start_mark(), song::make_end_mark()};
    EventCell* track = h.holds_data() && h.events && h.cells >= 2 ? h.events : const_cast<EventCell*>(empty_body);

    song::PoolBuffer buffer = song.pool.top_take_up_to_128();
    if (buffer.count == 0) return {};
    // The limit follows the blocks really obtained, which may be fewer than 128. The start, beat
    // and end marks count against it too.
    const int limit = buffer.count * song::BLOCK_CELLS - 2;

    // What of the track sounds at the mix position.
    EventCell* mark = Song::find_beat(start, track);
    // `a` begins with the track's notes that are held into the window, so their note-offs inside
    // it are kept and the list cannot start the same keys meanwhile. `b` begins empty because each
    // copy opens its own notes.
    Voices a, b;
    for (EventCell* c = track + 1; c != mark; ++c) {
        if (c->is_note_on())
            a.start(*c);
        else if (c->is_note_off())
            a.stop(*c);
    }

    const EventCell* first = source;
    while (!first->is_beat_mark() && !first->is_end_mark()) ++first;
    const EventCell* end = Song::find_end(const_cast<EventCell*>(first));
    TrackStream sa(mark, beats);
    auto sb = std::make_unique<CopyStream>(first, end, copies, beats);

    EventCell* out = buffer.address;
    int n = 0;
    bool overflow = false;
    // Past the limit nothing more is written and only the flag is set, so callers need not test
    // each cell; the result is thrown away at the end.
    auto put = [&](const EventCell& c) {
        if (n >= limit) {
            overflow = true;
            return;
        }
        out[n++] = c;
    };
    // A note cell of one stream, under the overlap rules.
    auto take = [&](const EventCell& c, Voices& own, const Voices& other) {
        if (c.is_note_on()) {
            // Tested by key alone, whatever the channel. The note is not entered in `own`, so its
            // later note-off fails own.stop() below and is dropped as well.
            if (other.key_sounds(c.data1)) return;  // dropped, and with it its note-off
            own.start(c);
        } else if (c.is_note_off()) {
            if (!own.stop(c)) return;
        }
        put(c);
    };

    put(song::make_start_mark());
    // A beat mark is written for every beat of the window, even where both streams have run out,
    // so the result holds exactly `beats` beats. A copy cut off by the window's end never reaches
    // its tail, and notes still sounding there are left open.
    for (int beat = 0; beat < beats && !overflow; ++beat) {
        put(song::make_beat_mark(beat));
        for (;;) {
            const bool ha = !sa.done() && sa.beat() == beat;
            const bool hb = !sb->done() && sb->beat() == beat;
            if (!ha && !hb) break;
            // On equal ticks the track goes first. If both streams start key 60 at tick 0, the
            // track's note is written and the list's note is dropped with its note-off.
            if (ha && (!hb || sa.cell().tick <= sb->cell().tick)) {
                take(sa.cell(), a, b);
                sa.next();
            } else {
                take(sb->cell(), b, a);
                sb->next();
            }
        }
    }
    put(song::make_end_mark());
    if (overflow) {
        song.pool.top_give(buffer.count);
        return {};
    }
    int count = buffer.count;
    // out + n - 1 is the end mark, the last cell in use. From here on the list is reached through
    // the returned address, not through buffer.address.
    EventCell* address = song.pool.top_shrink(buffer.address, out + n - 1, count);
    return MixBuffer{address, count};
}

}  // namespace seq::edit
