// The history over random commands on random songs: undoing every step gives
// back the song cell for cell and field for field, with the pool's free
// blocks; redoing gives back each later state.
#include "seq/history/song_history.h"

#include <gtest/gtest.h>

#include <random>

namespace seq::history {
namespace {

using namespace seq::song;

// The reserved bytes come on top of the requested blocks, so exactly that many are free. The
// checks are EXPECT because a function that returns a value cannot use ASSERT.
std::unique_ptr<Song> make_song(int blocks) {
    auto song = std::make_unique<Song>();
    EXPECT_TRUE(song->pool.pool_create(POOL_RESERVED_BYTES + std::uint64_t(blocks) * POOL_BYTES_PER_BLOCK));
    EXPECT_TRUE(song->init_slots());
    return song;
}

// Everything a step has to bring back, held by the test apart from the history's own steps. The
// free block count catches blocks lost or freed twice even when each slot compares equal.
struct State {
    std::vector<SlotImage> slots;
    SettingsImage settings;
    int free_blocks = 0;
};

State state_of(const Song& song) {
    State s;
    for (int i = 0; i < HISTORY_SLOTS; ++i) s.slots.push_back(image_of(song, i));
    s.settings = settings_of(song.state);
    s.free_blocks = song.pool.free_blocks();
    return s;
}

// Takes the recorded state first and the song's present one second. EXPECT lets one failure list
// each slot that differs; the text in `when` tells which undo or redo it was.
void expect_same(const State& want, const State& got, const std::string& when) {
    for (int i = 0; i < HISTORY_SLOTS; ++i) EXPECT_TRUE(same_image(want.slots[i], got.slots[i])) << when << ": slot " << i;
    EXPECT_TRUE(want.settings == got.settings) << when << ": settings";
    EXPECT_EQ(want.free_blocks, got.free_blocks) << when << ": free blocks";
}

// One random command; false when it changed nothing it could.
void random_command(Song& song, std::mt19937& rng) {
    // Both ends are included, so pick(0, n - 1) covers n items and needs n to be at least 1; the
    // guards on the track below keep it so.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Few slots, so that commands often hit a track that an earlier one made, moved or deleted.
    const int slot = pick(0, 5);
    TrackHeader& h = song.slots[slot];
    // Results are ignored: a command may fail or change nothing, for example when a small pool is
    // full, and record() then decides whether it counts as a step.
    switch (pick(0, 7)) {
    case 0: song.create_track(pick(1, 40), slot); break;
    case 1:
    case 2:
        if (h.holds_data())
            for (int n = pick(1, 30); n > 0; --n)
                song.insert_event(pick(0, h.beats - 1), pick(0, 191), 0x90, pick(0, 127), pick(1, 127), slot, nullptr,
                                  true);
        break;
    case 3:
        if (h.holds_data() && h.cells > 0) {
            EventCell* c = h.events + pick(0, h.cells - 1);
            // Only event cells are removed; the start, beat and end marks carry the track's
            // structure.
            if (!c->is_beat_mark() && !c->is_end_mark() && !c->is_start_mark()) song.remove_cell(c, slot);
        }
        break;
    case 4: song.delete_track_slot(slot); break;
    case 5: song.insert_track_slot(slot); break;
    case 6:
        // Not guarded by holds_data(), so header fields also change on slots without a track.
        h.delay = static_cast<std::int16_t>(pick(-191, 191));
        h.name[0] = static_cast<char>('a' + pick(0, 25));
        break;
    case 7:
        song.state.jokers.add(pick(0, 9999));
        song.state.current_tempo = pick(6, 239);
        break;
    }
}

TEST(SongHistory, RandomCommandsUndoneAndRedoneGiveEveryStateBack) {
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // Small pools too: a restore must fit where the song fitted.
        auto owner = make_song(seed % 2 ? 6144 : 120);
        Song& song = *owner;
        SongHistory history;
        // Index 0 is the song before any command, with a dummy name beside it. From there on,
        // names[i] is the step that led from states[i - 1] to states[i].
        std::vector<State> states{state_of(song)};
        std::vector<std::string> names{""};
        for (int step = 0; step < 30; ++step) {
            // The snapshot must come before the command, as record() judges by it whether the song
            // changed.
            history.snapshot(song);
            random_command(song, rng);
            const std::string name = "step " + std::to_string(step);
            if (history.record(song, name)) {
                states.push_back(state_of(song));
                names.push_back(name);
            }
        }
        // Both walks below index states by step, so a mismatch here ends the test.
        ASSERT_EQ(history.steps(), states.size() - 1);
        EXPECT_GT(states.size(), 10u) << "the commands changed the song";
        // With three states, the first undo returns names[2] and must give states[1]; the last
        // returns names[1] and gives states[0].
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_EQ(history.undo(song), names[i]);
            expect_same(states[i - 1], state_of(song), "undo to " + std::to_string(i - 1));
        }
        EXPECT_EQ(history.undo(song), "") << "nothing left to undo";
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_EQ(history.redo(song), names[i]);
            expect_same(states[i], state_of(song), "redo to " + std::to_string(i));
        }
        EXPECT_EQ(history.redo(song), "");
    }
}

TEST(SongHistory, ACommandAfterAnUndoDropsTheStepsAheadAndUnchangedIsNoStep) {
    auto owner = make_song(600);
    Song& song = *owner;
    SongHistory history;
    history.snapshot(song);
    EXPECT_FALSE(history.record(song, "nothing")) << "a command that changed nothing is no step";
    for (int beats : {4, 8}) {
        history.snapshot(song);
        ASSERT_TRUE(song.create_track(beats, 0));
        ASSERT_TRUE(history.record(song, "track of " + std::to_string(beats)));
    }
    // Slot 0 is back to the track of 4 beats, with the 8-beat step still ahead for redo.
    EXPECT_EQ(history.undo(song), "track of 8");
    history.snapshot(song);
    song.slots[0].delay = 5;
    ASSERT_TRUE(history.record(song, "delay"));
    EXPECT_FALSE(history.can_redo()) << "the undone step is gone";
    // The two steps are the track of 4 and the delay.
    EXPECT_EQ(history.steps(), 2u);
    EXPECT_EQ(song.slots[0].beats, 4);
}

TEST(SongHistory, TheBudgetDropsTheOldestButKeepsAHundredSteps) {
    auto owner = make_song(6144);
    Song& song = *owner;
    SongHistory history(64u << 10);  // 64 KiB: far below 150 steps over a track of some 9 blocks
    for (int i = 0; i < 150; ++i) {
        history.snapshot(song);
        // A different length each time, so that each pass is a real change and makes a step.
        ASSERT_TRUE(song.create_track(1000 + i, 0));
        ASSERT_TRUE(history.record(song, "t"));
    }
    EXPECT_EQ(history.steps(), SongHistory::MIN_STEPS);
    for (std::size_t i = 0; i < SongHistory::MIN_STEPS; ++i) ASSERT_EQ(history.undo(song), "t");
    // Pass i makes a track of 1000 + i beats, so the last has 1149. The steps kept are those of
    // passes 50 to 149; undoing them all leaves the track of pass 49, with 1049 beats.
    EXPECT_EQ(song.slots[0].beats, 1000 + 150 - 100 - 1) << "back to the oldest step kept";
}

}  // namespace
}  // namespace seq::history
