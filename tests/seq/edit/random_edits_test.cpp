// Random block, beat, track and merge edits on random songs: whatever
// succeeds or fails, every track keeps its cell-list invariants and every
// note-on its note-off, and no top buffer is left lent.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "seq/edit/block.h"
#include "seq/edit/merge.h"
#include "seq/edit/track_commands.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::EventCell;
using song::Song;

using testing::Timed;

// Builds a list of whole notes on two channels and three keys, plus a few controllers. Notes of
// one channel and key follow each other without overlap, since the next one starts at the last
// note-off or later.
std::vector<EventCell> random_list(std::mt19937& rng, int beats) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int span = beats * song::TICKS_PER_BEAT;
    std::vector<Timed> events;
    for (int ch = 0; ch < 2; ++ch) {
        for (int key = 60; key < 63; ++key) {
            int t = pick(0, 400);
            while (t < span - 1) {
                // The clamp closes each note inside the list. With the loop's condition it also
                // keeps the note-off after its note-on: with a span of 192, a note at tick 190
                // ends at 191.
                const int off = std::min(span - 1, t + pick(1, 700));
                events.push_back({t, 1, song::make_event(0, 0x90 | ch, key, pick(1, 127))});
                events.push_back({off, 0, song::make_event(0, 0x80 | ch, key, pick(0, 127))});
                t = off + pick(0, 500);
            }
        }
    }
    for (int i = pick(0, beats); i > 0; --i)
        events.push_back({pick(0, span - 1), 1, song::make_event(0, 0xB0, 7, pick(0, 127))});
    return testing::list_of(std::move(events), beats);
}

void install(Song& song, int slot, const std::vector<EventCell>& cells) {
    testing::install_cells(song, slot, cells);  // a small pool: the slot stays as it was
}

// Returns the first problem found as text, or an empty string if there is none.
std::string check_song(const Song& song) {
    for (int s = 0; s < song::TRACK_COUNT; ++s) {
        std::string e = song::check_track(song, s);
        if (e.empty()) e = testing::unpaired_note(song, s);
        if (!e.empty()) return "track " + std::to_string(s) + ": " + e + "\n" + testing::track_text(song, s);
    }
    // The clipboard gets the cell-list check but not the pairing check, because a copied block may
    // begin or end in the middle of a note.
    std::string e = song::check_track(song, song::SLOT_CLIPBOARD);
    if (!e.empty()) return e;
    // With nothing lent from the top of the pool, its top equals the block count. An edit that
    // fails halfway must restore this too.
    if (song.pool.top() != song.pool.block_count()) return "a top buffer was not given back";
    return "";
}

// One generator supplies the tracks, the operations and their arguments, so seed and pool size
// together reproduce a run.
void run_edits(std::uint32_t seed, int pool_blocks) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto owner = testing::make_song(pool_blocks);
    Song& song = *owner;
    for (int t = 0; t < 4; ++t) install(song, t, random_list(rng, pick(1, 40)));
    int solo = -1;
    std::string trail;
    for (int step = 0; step < 40; ++step) {
        // Tracks 0 to 3 were filled above, so 4 and 5 give the edits empty tracks to work on, at
        // least at first.
        song.state.current_track = pick(0, 5);
        const int unit = pick(0, 1) ? 1 : 4;
        // The beat is rounded down to a multiple of the unit: with a unit of 4, a drawn 45 becomes
        // 44. It can lie past the end of a track.
        const EditCursor at{song.state.current_track, pick(0, 45) / unit * unit, unit};
        // The two positions are drawn independently, so the second may come before the first.
        song.state.selection = song::BlockSelection{static_cast<std::uint8_t>(pick(0, 5)),
                                                    static_cast<std::int16_t>(pick(0, 40)), 0,
                                                    static_cast<std::int16_t>(pick(0, 50)), 0};
        const int op = pick(0, 18);
        // The trail is extended before the edit runs, so the operation that broke something is the
        // last one listed. An entry such as 17@3:12 reads operation, track, beat.
        trail += ' ';
        trail += std::to_string(op);
        trail += '@';
        trail += std::to_string(at.track);
        trail += ':';
        trail += std::to_string(at.beat);
        switch (op) {
        case 0: block_copy(song); break;
        case 1: block_paste(song, at, pick(0, 3)); break;
        case 2: block_cut(song); break;
        case 3: block_paste_over(song, at, pick(1, 3)); break;
        case 4: block_join(song, at, pick(1, 3)); break;
        case 5: block_delete(song); break;
        case 6: block_wipe(song); break;
        case 7: beats_insert(song, at, pick(0, 3), pick(0, 1)); break;
        case 8: beats_delete(song, at, pick(1, 3)); break;
        case 9: beat_insert_key(song, at); break;
        case 10: beat_delete_key(song, at); break;
        case 11: track_insert(song, solo); break;
        case 12: track_delete(song, solo); break;
        case 13: track_copy(song); break;
        case 14: track_paste(song); break;
        case 15: track_join(song); break;
        case 16: track_cut(song); break;
        case 17:
        case 18: {
            const int beats = pick(1, 12);
            // The request holds a bare pointer to these cells, so the list has to live until
            // merge_beats returns.
            const std::vector<EventCell> take = random_list(rng, beats);
            merge_beats(song, MergeRequest{at.track, at.beat, beats, take.data(), 1, op == 18});
            break;
        }
        }
        // The edits' own results are ignored: being refused is fine, leaving the song unsound is
        // not.
        const std::string problem = check_song(song);
        ASSERT_EQ(problem, "") << "seed " << seed << " pool " << pool_blocks << " ops" << trail;
    }
}

TEST(RandomEdits, KeepEveryTrackSound) {
    // A failed assertion ends run_edits for that seed only, and the loop goes on with the next.
    for (std::uint32_t seed = 1; seed <= 150; ++seed) run_edits(seed, 0);
}

TEST(RandomEdits, KeepEveryTrackSoundWhenMemoryRunsOut) {
    // Six blocks have to serve the tracks, the clipboard and the temporary buffers, so that edits
    // run short of memory.
    for (std::uint32_t seed = 1; seed <= 150; ++seed) run_edits(seed, 6);
}

}  // namespace
}  // namespace seq::edit
