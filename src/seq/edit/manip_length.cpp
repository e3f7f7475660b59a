// Legato, length change, unpedal: one walk forwards over the block's
// note-ons; each note's note-off may move.
#include "seq/edit/manip_length.h"

#include "seq/edit/continuity.h"

namespace seq::edit {

using song::EventCell;
using song::Song;

namespace {

constexpr int SUSTAIN = 64;

bool is_sustain(const EventCell& c) {
    return c.is_event() && plain_class(c) == song::CONTROL_CHANGE && c.data1 == SUSTAIN;
}
bool pedal_down(const EventCell& c) { return c.data2 & 0x40; }

// Moves the note-off at `off_index` to `position`; a note whose note-off
// cannot go there keeps its length.
void move_note_off(Song& song, int slot, int off_index, std::int64_t position, bool after_equal) {
    move_cell(song, slot, off_index, position, after_equal);
}

// One note of a walk: its note-on, note-off and their positions.
struct Note {
    int on_index;
    int off_index;
    std::int64_t on;
    std::int64_t off;
    std::uint8_t key;
};

std::optional<Note> note_at(Song& song, int slot, const BlockCell& c) {
    EventCell* list = song.slots[slot].events;
    EventCell* off = Song::find_note_off(list + c.index);
    if (!off) return std::nullopt;
    return Note{c.index, song.cell_index(slot, off), position_of(c.beat, list[c.index].tick),
                position_of(Song::beat_of(off), off->tick), list[c.index].data1};
}

// Calls handle(note) for every note-on of the block, forwards; cells at and
// before the note-on never move meanwhile.
template <class Handle>
void walk_notes(Song& song, const ManipBlock& b, Handle handle) {
    int i = begin_index(song, b);
    while (const BlockCell c = next_in_block(song, b, i, WalkFor::notes)) {
        if (auto note = note_at(song, b.slot, c)) handle(*note);
        mark_done(song.slots[b.slot].events[c.index]);
        i = c.index + 1;
    }
}

}  // namespace

EditResult legato(Song& song, const ManipBlock& b, int gap) {
    walk_notes(song, b, [&](const Note& n) {
        const song::TrackHeader& h = song.slots[b.slot];
        int beat = Song::beat_of(h.events + n.on_index);
        for (int i = n.on_index + 1; i < h.cells; ++i) {
            const EventCell& c = h.events[i];
            if (c.is_end_mark()) return;
            if (c.is_beat_mark()) {
                beat = c.beat_number();
                continue;
            }
            if (!c.is_note_on()) continue;  // note-ons not yet handled
            const std::int64_t next = position_of(beat, c.tick);
            if (next <= n.on) continue;
            if (next - gap > n.on) {
                if (next - gap != n.off) move_note_off(song, b.slot, n.off_index, next - gap, true);
                return;
            }
            if (c.data1 == n.key) return;
        }
    });
    finish_moves(song, b.slot);
    return done(Info::legato_done);
}

EditResult change_lengths(Song& song, const ManipBlock& b, int a, int bp, int rnd, Random& random) {
    walk_notes(song, b, [&](const Note& n) {
        const std::int64_t l = n.off - n.on + 1;
        std::int64_t wanted = a + std::int64_t{bp} * l / 100 + random_term(random, rnd);
        if (wanted < 1) wanted = 1;
        std::int64_t end = n.on + wanted - 1;
        const song::TrackHeader& h = song.slots[b.slot];
        int beat = Song::beat_of(h.events + n.on_index);
        for (int i = n.on_index + 1; i < h.cells; ++i) {
            const EventCell& c = h.events[i];
            if (c.is_end_mark()) break;
            if (c.is_beat_mark()) {
                beat = c.beat_number();
                if (position_of(beat, 0) > end) break;
                continue;
            }
            if (!c.is_event()) continue;
            const std::int64_t at = position_of(beat, c.tick);
            if (at > end) break;
            if (plain_class(c) == song::NOTE_ON && c.data1 == n.key) {
                end = at - 1;
                break;
            }
        }
        if (end >= n.on && end != n.off) move_note_off(song, b.slot, n.off_index, end, true);
    });
    // The Note view and the chase read the summaries of the beats a note
    // now reaches or has left.
    finish_moves(song, b.slot);
    return done(Info::lengths_changed);
}

EditResult unpedal(Song& song, const ManipBlock& b, bool delete_pedal) {
    song::TrackHeader& h = song.slots[b.slot];
    bool down = false;  // the pedal at the walk's place, up at the block's begin
    int beat = -1;
    for (int i = begin_index(song, b); i < h.cells; ++i) {
        EventCell& c = h.events[i];
        if (c.is_end_mark()) break;
        if (c.is_beat_mark()) {
            beat = c.beat_number();
            if (beat >= b.end) break;
            continue;
        }
        if (!c.is_event() || beat < b.begin) continue;
        if (is_sustain(c)) down = pedal_down(c);
        if (!c.is_note_on()) continue;
        const auto n = note_at(song, b.slot, BlockCell{i, beat});
        mark_done(h.events[i]);
        if (!n) continue;
        // Scan on from the note-on with the pedal as it stands there.
        bool held = down, released = false;
        int scan_beat = beat;
        std::int64_t target = -1;
        for (int j = i + 1; j < h.cells; ++j) {
            const EventCell& s = h.events[j];
            if (s.is_end_mark()) break;  // still held at the end: the note stays as it is
            if (s.is_beat_mark()) {
                scan_beat = s.beat_number();
                continue;
            }
            if (!s.is_event()) continue;
            const std::int64_t at = position_of(scan_beat, s.tick);
            if (plain_class(s) == song::NOTE_ON && s.data1 == n->key) {
                if (held) target = at - 1;
                break;
            }
            if (is_sustain(s)) {
                if (held && !pedal_down(s) && released) {
                    target = at - 1;
                    break;
                }
                held = pedal_down(s);
            }
            if (j == n->off_index) released = true;
            if (released && !held) break;
        }
        if (target > n->off) move_note_off(song, b.slot, n->off_index, target, false);
    }
    if (delete_pedal) {
        beat = -1;
        for (int i = begin_index(song, b); i < h.cells;) {
            EventCell& c = h.events[i];
            if (c.is_end_mark()) break;
            if (c.is_beat_mark()) {
                beat = c.beat_number();
                if (beat >= b.end) break;
            } else if (beat >= b.begin && is_sustain(c)) {
                song.remove_cell(h.events + i, b.slot);
                continue;
            }
            ++i;
        }
    }
    finish_moves(song, b.slot);
    return done(Info::unpedalled);
}

EditResult block_continuity(Song& song, const ManipBlock& b) {
    const song::TrackHeader& h = song.slots[b.slot];
    if (beat_continuity(song, b.slot, b.begin) == CONTINUITY_NO_DATA) return fail(Error::unable_to_continue);
    // Only a beat whose first event lies at tick 0 after an event at tick
    // 191 can rejoin anything: the others are passed over in one walk
    // instead of being searched for from the track's start one by one.
    int m = begin_index(song, b);
    for (int beat = b.begin + 1; beat <= b.end && beat < h.beats; ++beat) {
        do ++m;
        while (!h.events[m].is_beat_mark());
        const EventCell& before = h.events[m - 1];
        const EventCell& after = h.events[m + 1];
        if (before.is_event() && before.tick == song::LAST_TICK && after.is_event() && after.tick == 0)
            m -= beat_continuity(song, b.slot, beat);  // one note-off before the marker went for each
    }
    return done(Info::continuity_ok_selection);
}

}  // namespace seq::edit
