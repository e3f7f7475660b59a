// Transpose and the splits: copy what the block keeps into a top buffer,
// splice the copy into the track.
#include "seq/edit/manip_splice.h"

#include <cstring>

#include "seq/edit/splice.h"

namespace seq::edit {

using song::EventCell;
using song::Song;

namespace {

// Counts the characters without the terminating zero, so a buffer for a name needs NAME_WIDTH + 1
// bytes.
constexpr int NAME_WIDTH = 17;

// A cell list in a top buffer: START, the block's markers and the cells the
// filter keeps (it may change them), END. count 0 when the pool had no
// block; overflow when the list did not fit 128 blocks.
struct BlockCopy {
    // Memory lent from the top of the pool: readable only until top_give is called with count.
    EventCell* cells = nullptr;
    int count = 0;  // blocks to give back
    // Kept events only; the marks are not counted, so 0 means that the filter found nothing even
    // though the list has cells.
    int events = 0;
    bool overflow = false;
};

// Walks the track's cells from the block's begin and hands each event to keep as a local copy, so
// the filter can change it without touching the track. The caller must give the buffer back
// whenever count is not 0, also after an overflow.
template <class Keep>
BlockCopy copy_block(Song& song, const ManipBlock& b, Keep keep) {
    BlockCopy out;
    song::PoolBuffer buffer = song.pool.top_take_up_to_128();
    if (buffer.count == 0) return out;
    out.cells = buffer.address;
    out.count = buffer.count;
    const int limit = buffer.count * song::BLOCK_CELLS;
    int n = 0;
    auto put = [&](const EventCell& c) {
        // n goes on counting when the buffer is full while nothing more is written: with room for
        // 100 cells and 103 wanted, n ends at 103, and the test after the walk sees the overflow.
        if (n < limit) out.cells[n] = c;
        ++n;
    };
    put(song::make_start_mark());
    const song::TrackHeader& h = song.slots[b.slot];
    for (int i = begin_index(song, b); i < h.cells; ++i) {
        EventCell c = h.events[i];
        // The end beat is exclusive: a block 4..8 copies beats 4 to 7 and stops at the mark of
        // beat 8, or at END in a shorter track.
        if (c.is_end_mark() || (c.is_beat_mark() && c.beat_number() >= b.end)) break;
        if (c.is_beat_mark()) {
            // A fresh mark takes over the beat number alone, so nothing else held in the track's
            // mark cell gets into the copy.
            put(song::make_beat_mark(c.beat_number()));
        } else if (c.is_event() && keep(c)) {
            put(c);
            ++out.events;
        }
    }
    put(song::make_end_mark());
    // cells and count are already set here, since the caller still has to give the buffer back.
    if (n > limit) {
        out.overflow = true;
        return out;
    }
    // From here on the list is reached through the address top_shrink returns, not through the one
    // first lent.
    out.cells = song.pool.top_shrink(out.cells, out.cells + n - 1, out.count);
    return out;
}

// The copy replaces `remove` beats at the block's begin (0: it only goes in).
bool splice_copy(Song& song, int slot, int begin, int remove, const EventCell* copy) {
    SpliceRequest rq;
    rq.slot = slot;
    rq.start = begin;
    rq.remove = remove;
    rq.insert = 1;
    rq.source = copy;
    // The copy can hold a note-off whose note-on lies before the block, or a note-on whose
    // note-off lies after it. Cutting and sealing keep such halves from staying open in the track.
    rq.cut_notes = true;
    rq.seal_copies = true;
    rq.limit_copies = false;
    return splice(song, rq);
}

// The lowest slot at or after `from` that holds no data, or -1.
int free_track(const Song& song, int from) {
    for (int s = from; s < song::TRACK_COUNT; ++s)
        if (!song.slots[s].holds_data()) return s;
    return -1;
}

// The beats of the block the track really has.
int block_beats(const Song& song, const ManipBlock& b) {
    // A block 10..20 on a track of 14 beats gives 4. A block that begins past the track's end
    // gives 0 or less, which transpose takes as nothing to do.
    const int beats = song.slots[b.slot].beats;
    return (b.end < beats ? b.end : beats) - b.begin;
}

}  // namespace

// `out` needs room for 18 bytes and `tail` may have at most 17 characters. "Piano" with " C05"
// becomes "Piano", eight blanks and " C05". The name is built in a local buffer first, so `out`
// may be the source itself.
void split_name(char* out, const char* source, const char* tail) {
    char name[NAME_WIDTH + 1];
    std::memset(name, ' ', NAME_WIDTH);
    name[NAME_WIDTH] = 0;
    const std::size_t n = std::strlen(source);
    std::memcpy(name, source, n < NAME_WIDTH ? n : NAME_WIDTH);
    const std::size_t t = std::strlen(tail);
    std::memcpy(name + NAME_WIDTH - t, tail, t);
    std::memcpy(out, name, NAME_WIDTH + 1);
}

// Nothing to shift counts as success and leaves the track alone. Otherwise the track is changed
// only by the one splice, after the copy is complete.
EditResult transpose(Song& song, const ManipBlock& b, int d) {
    const int beats = block_beats(song, b);
    if (beats <= 0 || d == 0) return done(Info::transposed);
    BlockCopy copy = copy_block(song, b, [d](EventCell& c) {
        // Note-ons and note-offs pass the same test, so both ends of a note are shifted or dropped
        // together.
        if (!c.is_note()) return true;
        // The sum is an int and is tested before it is narrowed to a byte: key 120 + 7 gives 127
        // and stays, 120 + 12 gives 132 and goes.
        const int key = c.data1 + d;
        if (key < 0 || key > 127) return false;
        c.data1 = static_cast<std::uint8_t>(key);
        return true;
    });
    if (copy.count == 0) return fail(Error::unable_to_transpose);
    // The overflow test comes first, so a list without its END never reaches the splice.
    const bool ok = !copy.overflow && splice_copy(song, b.slot, b.begin, beats, copy.cells);
    // Given back only now, because the splice reads the cells, and on success and failure alike.
    song.pool.top_give(copy.count);
    return ok ? done(Info::transposed) : fail(Error::unable_to_transpose);
}

namespace {

// One new track of a split: the copy goes into a free slot at the begin beat.
enum class Made { track, no_track, no_memory, no_create, nothing };

// The order of the tests matters: an empty copy is reported before a missing slot, so a part that
// needs no track cannot fail for want of one.
template <class Keep>
Made make_split_track(Song& song, const ManipBlock& b, int slot, Keep keep, bool skip_empty) {
    BlockCopy copy = copy_block(song, b, keep);
    if (copy.count == 0) return Made::no_memory;
    Made made = Made::track;
    if (copy.overflow)
        made = Made::no_memory;
    else if (skip_empty && copy.events == 0)
        made = Made::nothing;
    else if (slot < 0)
        made = Made::no_track;
    else if (!splice_copy(song, slot, b.begin, 0, copy.cells))
        made = Made::no_create;
    song.pool.top_give(copy.count);
    return made;
}

}  // namespace

EditResult split_by_key(Song& song, const ManipBlock& b, int lo, int hi, SplitOthers others) {
    const int mode = static_cast<int>(others);
    const char* const tails[2] = {" ()", " )("};
    int first_new = -1;
    for (int part = 0; part < 2; ++part) {
        const bool inside = part == 0;
        // Part 0 tests bit 1 of the mode and part 1 bit 2, so `both` (3) puts the other events
        // into both tracks.
        const bool with_others = mode & (1 << part);
        const int slot = free_track(song, 0);
        if (slot < 0) return fail(Error::note_split_no_track);
        // Both ends of a note are sorted by key alone and so land in the same part: with 60..71,
        // key 71 goes to the first track and key 72 to the second. The final false means that a
        // part without events still gets its track.
        const Made made = make_split_track(song, b, slot, [&](const EventCell& c) {
            if (!c.is_note()) return with_others;
            return (c.data1 >= lo && c.data1 <= hi) == inside;
        }, false);
        if (made == Made::no_track) return fail(Error::note_split_no_track);
        if (made == Made::no_memory) return fail(Error::note_split_no_memory);
        if (made == Made::no_create) return fail(Error::note_split_no_create);
        song.copy_track_settings(slot, b.slot, true);
        split_name(song.slots[slot].name, song.slots[b.slot].name, tails[part]);
        if (first_new < 0) {
            first_new = slot;
            song.state.current_track = static_cast<std::uint8_t>(slot);
        }
    }
    return done(Info::note_split);
}

EditResult split_by_channel(Song& song, const ManipBlock& b) {
    int from = 0;
    for (int channel = 0; channel < 16; ++channel) {
        auto keep = [channel](const EventCell& c) {
            // Tested before the channel, so that such a cell goes to the first channel's track
            // only, whatever its low four bits are.
            if (c.status >= song::TEMPO_CHANGE) return channel == 0;
            return c.channel() == channel;
        };
        // Only a channel that has events takes a slot.
        const int slot = free_track(song, from);
        // slot can be -1 here. That fails only for a channel with events, so the split still
        // succeeds when the last channel in use took the last free slot.
        const Made made = make_split_track(song, b, slot, keep, true);
        if (made == Made::nothing) continue;
        if (made == Made::no_track) return fail(Error::channel_split_no_track);
        if (made == Made::no_memory) return fail(Error::channel_split_no_memory);
        if (made == Made::no_create) return fail(Error::channel_split_no_create);
        song::TrackHeader& h = song.slots[slot];
        song.copy_track_settings(slot, b.slot, false);
        // Assigned whole and after copy_track_settings, so that these values have the last word.
        // The channel is stored from 0: channel 5 as 4.
        h.track_flags = static_cast<std::uint8_t>(song::TF_DATA | channel);
        h.initial_bank = song::NO_BANK;
        h.initial_patch = song::NO_VALUE;
        h.initial_volume = song::NO_VALUE;
        h.initial_balance = song::NO_VALUE;
        // channel counts from 0 and the name from 1: 4 gives " C05", 9 gives " C10".
        char tail[5] = {' ', 'C', static_cast<char>('0' + (channel + 1) / 10), static_cast<char>('0' + (channel + 1) % 10), 0};
        split_name(h.name, song.slots[b.slot].name, tail);
        // All slots below this one were found taken, so the next search need not look at them
        // again.
        from = slot;
    }
    return done(Info::channel_split);
}

}  // namespace seq::edit
