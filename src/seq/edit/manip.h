#pragma once
// What the manipulations of the Manip menus share: the block they work on,
// positions in ticks, the done mark, walking the block's notes and events,
// and lifting a note out of its track to put it somewhere else.
//
// A manipulation works on beats begin..end-1 of the block track. Positions
// are absolute ticks, beat * 192 + tick, reckoned in 64 bits: a product of a
// position and a factor never wraps, and a result past beat 9999 is refused
// rather than folded back into the song.
//
// The done mark: a manipulation that moves events clears the top bit of the
// status of every cell it has handled, so that a cell moved further along
// the block is not handled twice; the walks below skip such cells, and
// every manipulation ends with restore_status_marks.

#include <cstdint>
#include <optional>

#include "seq/edit/place_note.h"
#include "seq/song/song.h"

namespace seq::edit {

struct ManipBlock {
    int slot = 0;
    int begin = 0;  // first beat
    int end = 0;    // beat after the last
};

// The selection check: a valid block (0 <= begin < end) on a track that
// holds cells; nullopt means "No selected block".
std::optional<ManipBlock> manip_block(const song::Song& song);

// The first position no track reaches (beat 10000, tick 0).
inline constexpr std::int64_t POSITION_LIMIT = std::int64_t{song::MAX_BEATS} * song::TICKS_PER_BEAT;

inline std::int64_t position_of(int beat, int tick) { return std::int64_t{beat} * song::TICKS_PER_BEAT + tick; }

// The status class of an event cell whatever its done mark.
inline std::uint8_t plain_class(const song::EventCell& c) { return (c.status | 0x80) & 0xF0; }
inline bool is_done(const song::EventCell& c) { return c.is_event() && !(c.status & 0x80); }
inline void mark_done(song::EventCell& c) { c.status &= 0x7F; }
// A note-on or note-off, done or not.
inline bool is_note_cell(const song::EventCell& c) {
    return c.is_event() && (plain_class(c) == song::NOTE_ON || plain_class(c) == song::NOTE_OFF);
}

// Clamps a 64-bit result into lo..hi.
inline int clamp_to(std::int64_t v, int lo, int hi) {
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

// A cell of the block found by a walk: its index in the track and its beat.
struct BlockCell {
    int index = -1;
    int beat = 0;
    explicit operator bool() const { return index >= 0; }
};

// What a walk looks for: note-ons, or events that are neither note-ons nor
// note-offs. Cells with the done mark are skipped.
enum class WalkFor { notes, others };

// The first such cell of the block at index `from` or after it; none once
// the walk reaches the end beat or the END_MARK.
BlockCell next_in_block(const song::Song& song, const ManipBlock& b, int from, WalkFor what);
// The last such cell at index `from` or before it; none once the walk
// passes the begin beat's marker.
BlockCell prev_in_block(const song::Song& song, const ManipBlock& b, int from, WalkFor what);
// Index of the block's begin marker (the END_MARK when the track is shorter).
int begin_index(const song::Song& song, const ManipBlock& b);

// A note taken out of its track for a move. Its two cells become VOID_MARK
// cells, which every search passes over, so the note can be put back
// exactly where it was when no new place takes it.
struct LiftedNote {
    song::EventCell on{};
    song::EventCell off{};
    int on_index = 0;
    int off_index = 0;
    std::int64_t position = 0;  // of the note-on
    std::int32_t length = 1;    // note-on to note-off, plus 1
    bool voided = true;         // its old cells are still in the track as voids
};

// Lifts the note whose note-on is at `index` (beat `beat`); nullopt when the
// note-on has no note-off (the cell is then marked done and left alone).
std::optional<LiftedNote> lift_note(song::Song& song, int slot, int index, int beat);
// Puts the lifted note at `position` with `length` (place_note). A track
// at its cell limit first gives up the note's old cells. Once placed, the
// new note-on is marked done and the old cells are gone (the result then
// carries no cell addresses).
NotePlacement move_lifted(song::Song& song, int slot, LiftedNote& note, std::int64_t position,
                          std::int32_t length);
// A note no new place took goes back where it was, its note-on marked done:
// exactly into its old cells, or, when those were given up, with place_note
// at its old position. False when even that was refused: the note is lost.
bool put_back(song::Song& song, int slot, LiftedNote& note);
// A note no new place took is lost: its old cells go.
void lose(song::Song& song, int slot, LiftedNote& note);

// A cell of the track at or before `beat`, found backwards from index
// `from`: where the search for that beat may start (a hint of insert_event
// and place_note), so a short move costs a short search.
song::EventCell* track_hint(song::Song& song, int slot, int from, int beat);

// Moves the event cell at `index` to `position`, after (or before) the
// cells of equal tick there; the cells in between shift by one place. The
// track keeps its cell count, so a track at its cell limit can still move
// its cells. Returns the cell's new index; -1, the cell unchanged, when the
// position lies outside beats 0..9999 or past the track's end without room
// for the beats it adds.
int move_cell(song::Song& song, int slot, int index, std::int64_t position, bool after_equal);

// How far a walk restarts behind (or ahead of) the last cell it handled:
// every insertion or removal shifts a cell by at most one place, and one
// note move makes at most this many.
inline constexpr int WALK_SLACK = 16;

// The end of every manipulation that moves cells: marks restored, the beat
// summaries of the whole track recomputed.
void finish_moves(song::Song& song, int slot);

}  // namespace seq::edit
