// Song: the one object that holds a song in memory — the 45 slot records,
// the BlockPool that owns their cells, the SongState and the PlayList — and
// the elementary operations on cell lists that editing, files, recording and
// playback share.
//
// A track's cell list is START, then for each beat b = 0..beats-1 a BEAT_MARK
// numbered b followed by that beat's events sorted by tick (equal ticks keep
// insertion order), then END. `beats` counts the markers, `cells` counts every
// cell including START and END, and never exceeds MAX_CELLS. VOID_MARK cells
// exist only inside an edit.
//
// Operations take a slot (0..44) or a cell address and return a cell address
// (null on failure), a success flag or a count. Cell addresses stay valid
// until the pool moves the run they lie in: any run_alloc/run_free/run_resize
// of a lower slot — re-read `slots[s].events` after such a call. A slot's own
// first block never moves when its own run is resized.
#pragma once

#include <cstdint>

#include "seq/song/cell.h"
#include "seq/song/playlist.h"
#include "seq/song/pool.h"
#include "seq/song/song_state.h"
#include "seq/song/track_header.h"

namespace seq::song {

// Recompute selector for recompute_summaries.
inline constexpr int SUMMARY_NOTES = 1;
inline constexpr int SUMMARY_OTHERS = 2;
inline constexpr int SUMMARY_ALL = 3;

// A cell found by navigation, with its position. cell == null: none found.
struct CellPos {
    EventCell* cell = nullptr;
    int beat = 0;
    int tick = 0;
    explicit operator bool() const { return cell != nullptr; }
};

class Song {
public:
    Song() = default;
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    SlotTable slots{};
    BlockPool pool{slots};
    SongState state;
    PlayList playlist;

    TrackHeader& slot(int s) { return slots[s]; }
    const TrackHeader& slot(int s) const { return slots[s]; }

    // --- slots (slots.cpp) ---
    // Makes the record fresh. The run entry is not touched.
    void init_slot(int slot);
    // Start-up: records 0..42 fresh, text slots and clipboard emptied, the
    // clipboard given one block (the first run of the pool). Needs a created
    // pool with its runs reset; false when the clipboard block cannot be had.
    bool init_slots();
    // A track of `beats` empty beats: START, markers 0..beats-1, END; sets the
    // data bit, `beats` and `cells`. A slot that already owns a run gets it
    // resized and overwritten. Fails for beats outside 0..10000 or no room.
    bool create_track(int beats, int slot);
    // Moves records and run entries of slots slot..38 up one; slot becomes
    // fresh and empty. Fails, changing nothing, when slot 39 holds data.
    bool insert_track_slot(int slot);
    // Frees the slot's run if it holds data, moves slots slot+1..39 down one,
    // slot 39 becomes fresh and empty.
    void delete_track_slot(int slot);
    // Copies port, delay, transpositions, loops, filters, the four initial
    // values, looping_beat, and track_flags when with_channel.
    void copy_track_settings(int destination, int source, bool with_channel);
    // Copies initial bank/patch/volume/balance from the first other track on
    // the same port with the same fixed channel (and data, unless
    // include_empty). True when one was found.
    bool share_initial_settings(int slot, bool include_empty);

    // --- searching (search.cpp); these only read the cells ---
    // Forward from `from` to the BEAT_MARK numbered beat, or the END_MARK.
    static EventCell* find_beat(int beat, EventCell* from);
    // First non-void cell at or after (beat, tick); END_MARK (or null when
    // strict) when no marker numbered >= beat follows.
    static EventCell* find_position(int beat, int tick, EventCell* from, bool strict);
    static EventCell* find_end(EventCell* from);
    // Number of the nearest BEAT_MARK at or before cell; 0 if START comes first.
    static int beat_of(const EventCell* cell);
    // True when the slot holds no event cell (markers only, or no cells).
    bool is_empty(int slot) const;
    // Partner of a note cell (event cells only): forward from a note-on to the
    // first 0x80|ch cell of its key, none if a 0x90|ch cell of the key comes
    // first or END is reached; backward from a note-off likewise up to START.
    // beats_crossed, if given, receives the number of BEAT_MARKs passed.
    static EventCell* find_note_off(EventCell* note_on, int* beats_crossed = nullptr);
    static EventCell* find_note_on(EventCell* note_off, int* beats_crossed = nullptr);

    // --- navigation for the Note and Event views (navigate.cpp) ---
    // All search strictly after / before `from` and stop at END / START.
    static CellPos next_note_on(EventCell* from);
    static CellPos prev_note_on(EventCell* from);
    // Events of a status class (0xA0..0xF0; tempo matches 0xF0..0xFF);
    // controller >= 0 narrows control changes to that controller.
    static CellPos next_event(EventCell* from, std::uint8_t status_class, int controller = -1);
    static CellPos prev_event(EventCell* from, std::uint8_t status_class, int controller = -1);
    // Any event cell, or any but note-ons and note-offs.
    static CellPos next_any_event(EventCell* from, bool skip_notes);
    static CellPos prev_any_event(EventCell* from, bool skip_notes);

    // --- editing cell lists (cell_list.cpp) ---
    // Renumbers every marker from 0 and sets `beats` (0 for a slot without cells).
    void renumber_beats(int slot);
    // Renumbers markers from `cell` on starting at `first`; a marker that
    // would get 10000 becomes the END_MARK and the track ends there. Sets
    // `beats` to the number after the last marker renumbered and returns it.
    int renumber_beats_from(int first, int slot, EventCell* cell);
    // Inserts one event cell at (beat, tick), extending the track with empty
    // beats up to `beat` if needed. `hint`: a cell of the track where the
    // search for the beat may start (ignored if it does not help).
    // after_equal: after cells of equal tick (else before them). Returns the
    // new cell, or null (track unchanged) when beat is outside 0..9999, the
    // tick outside 0..191, the track would exceed MAX_CELLS or the pool is full.
    EventCell* insert_event(int beat, int tick, int status, int data1, int data2, int slot,
                            EventCell* hint, bool after_equal);
    // Removes one event or void cell (markers are refused) and gives back the
    // last block when it empties.
    bool remove_cell(EventCell* cell, int slot);
    // Removes every VOID_MARK cell; returns how many went.
    int remove_void(int slot);
    // Makes room for count cells at `at` (filled with VOID_MARK); fails when
    // the track would exceed MAX_CELLS or the pool has no room. `at` stays valid.
    bool open_cells(int slot, EventCell* at, int count);
    // Removes count cells at `at` (never the START or END_MARK).
    bool close_cells(int slot, EventCell* at, int count);
    // Sets the top bit of the status of every event cell (end of a manipulation).
    void restore_status_marks(int slot);

    // --- summaries (summaries.cpp) ---
    // Rebuilds beat_summary over beats from_beat..to_beat (inclusive).
    void recompute_summaries(int from_beat, int to_beat, int slot, int which);

    // --- clipboard (clipboard.cpp) ---
    // Copies beats first..end-1 of a track into SLOT_CLIPBOARD (renumbered
    // from 0) and invalidates the header copy.
    bool clipboard_copy_beats(int slot, int first, int end);
    // The whole track, and its header into SLOT_CLIPBOARD_HEADER.
    bool clipboard_copy_track(int slot);

    // --- playing (playlist.cpp, song_length.cpp) ---
    // For a PlayList entry whose `events` is the track's START, `loops` the
    // repetitions and `loop_start` the looping beat's marker: the BEAT_MARK at
    // which the song beat `beat` falls (or the END_MARK), walking through the
    // loop repetitions. Leaves in `loops` the repetitions that remain.
    static EventCell* position_for_start(int beat, TrackHeader& entry);
    int build_playlist(std::int32_t start_beat, int solo_slot = -1) {
        return seq::song::build_playlist(*this, start_beat, solo_slot);
    }
    // Longest track, loops included; stores it in state.song_length.
    std::int32_t song_length();

    // --- helpers ---
    EventCell* track_begin(int slot) const { return slots[slot].events; }
    EventCell* track_end(int slot) const {
        return slots[slot].events ? slots[slot].events + slots[slot].cells : nullptr;
    }
    // Index of a cell in its slot's list.
    int cell_index(int slot, const EventCell* cell) const {
        return static_cast<int>(cell - slots[slot].events);
    }
    // Shared song length rule for one header (0 if it does not count).
    static std::int32_t track_play_length(const TrackHeader& h);
    // Gives the slot exactly the blocks `cells` cells need (allocating a run
    // if it has none); the slot's own cells stay where they are, runs above
    // may move. False (nothing changed) when the pool has no room or more
    // than 128 blocks would be needed. `cells` itself is not changed.
    bool fit_run(int slot, int cells);
};

}  // namespace seq::song
