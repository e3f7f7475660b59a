// Random manipulations of random blocks on random tracks: whatever they do,
// every track keeps its cell-list invariants, every note-on its note-off,
// its beat summaries match a recount, and no top buffer is left lent.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "seq/edit/manip_length.h"
#include "seq/edit/manip_splice.h"
#include "seq/edit/manip_time.h"
#include "seq/edit/manip_values.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using song::EventCell;
using song::Song;

using testing::Timed;

// Notes on channel 1 (keys 60..63) and 10 (keys 36..38), never two of a key
// at once; volume, sustain and bender events between them.
std::vector<EventCell> random_track(std::mt19937& rng, int beats) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int span = beats * song::TICKS_PER_BEAT;
    std::vector<Timed> events;
    auto notes = [&](int ch, int key) {
        // A note starts at span - 2 at the latest and ends at span - 1 at the latest, so its
        // note-off still falls in the last beat. The length may be 0, which puts both events on
        // one tick. The next note starts at least one tick after the note-off, so notes of one key
        // never overlap.
        for (int t = pick(0, 300); t < span - 1;) {
            const int off = std::min(span - 1, t + pick(0, 400));
            events.push_back({t, 1, song::make_event(0, 0x90 | ch, key, pick(1, 127))});
            events.push_back({off, 2, song::make_event(0, 0x80 | ch, key, pick(0, 127))});
            t = off + pick(1, 300);
        }
    };
    for (int key = 60; key < 64; ++key) notes(0, key);
    for (int key = 36; key < 39; ++key) notes(9, key);
    for (int i = pick(0, beats); i > 0; --i) {
        const int kind = pick(0, 2);
        // The sustain value is 0 or 127, never between, while volume and bender take the full data
        // range.
        const EventCell c = kind == 0   ? song::make_event(0, 0xB0, 7, pick(0, 127))
                            : kind == 1 ? song::make_event(0, 0xB0, 64, pick(0, 1) * 127)
                                        : song::make_event(0, 0xE0, pick(0, 127), pick(0, 127));
        events.push_back({pick(0, span - 1), 0, c});
    }
    return testing::list_of(std::move(events), beats);
}

// The summaries are computed here because check_song later compares the stored ones with a
// recount, so they must be right before a manipulation runs. The function returns void because
// ASSERT_TRUE leaves it with a plain return.
void install(Song& song, int slot, const std::vector<EventCell>& cells) {
    ASSERT_TRUE(testing::install_cells(song, slot, cells));
    song.recompute_summaries(0, song::MAX_BEATS - 1, slot, song::SUMMARY_ALL);
}

std::vector<std::uint8_t> summaries(const Song& song, int slot) {
    std::vector<std::uint8_t> out;
    const song::TrackHeader& h = song.slots[slot];
    for (int i = 0; i < h.cells; ++i)
        if (h.events[i].is_beat_mark()) out.push_back(h.events[i].beat_summary());
    return out;
}

int note_ons(const Song& song, int slot) {
    int n = 0;
    const song::TrackHeader& h = song.slots[slot];
    for (int i = 0; i < h.cells; ++i) n += h.events[i].is_note_on();
    return n;
}

// Returns an empty string for a sound song, else the first failure with the track's text. It
// visits every track, not just the block's, because the splits write into other slots. Later
// checks run only if the earlier ones passed, so notes are paired only on a list that holds
// together.
std::string check_song(Song& song) {
    for (int s = 0; s < song::TRACK_COUNT; ++s) {
        std::string e = song::check_track(song, s);
        if (e.empty()) e = testing::unpaired_note(song, s);
        if (e.empty() && song.slots[s].holds_data()) {
            // The stored summaries must be read first, because the recount overwrites them in
            // place.
            const auto before = summaries(song, s);
            song.recompute_summaries(0, song::MAX_BEATS - 1, s, song::SUMMARY_ALL);
            if (summaries(song, s) != before) e = "beat summaries differ from a recount";
        }
        if (!e.empty()) return "track " + std::to_string(s) + ": " + e + "\n" + testing::track_text(song, s);
    }
    if (song.pool.top() != song.pool.block_count()) return "a top buffer was not given back";
    return "";
}

// The fixed seed repeats the same rounds on each run of a build, and the round number seeds the
// manipulation's own generator. The trace is built before the manipulation, so a failure prints
// the input track.
TEST(ManipRandom, EveryManipulationKeepsTheSongSound) {
    std::mt19937 rng(20270102);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 1500; ++round) {
        auto owner = testing::make_song();
        Song& song = *owner;
        const int beats = pick(1, 24);
        install(song, 0, random_track(rng, beats));
        Random random(static_cast<std::uint32_t>(round));
        const ManipBlock b{0, pick(0, beats - 1), 0};
        // The block is never empty but may reach past the track's end: with 24 beats, begin 23 and
        // a length of 26 give the end 49.
        const ManipBlock block{0, b.begin, b.begin + pick(1, beats + 2)};
        const int kind = pick(0, 17);
        const int notes = note_ons(song, 0);
        SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(kind) + " block " +
                     std::to_string(block.begin) + ".." + std::to_string(block.end) + "\n" + testing::track_text(song, 0));
        // Cleared for manipulations that may change the number of note-ons in slot 0. Transpose,
        // for one, drops keys that leave the range and cuts notes at the block's edges, and
        // block_continuity joins halves. The splits keep the count because they write their
        // results to other slots.
        bool keeps_notes = true;
        switch (kind) {
        case 0: set_channel(song, block, pick(1, 16)); break;
        case 1: transpose(song, block, pick(-20, 20)); keeps_notes = false; break;
        case 2: change_velocity(song, block, {pick(-50, 50), pick(0, 300), pick(-500, 500), pick(0, 20)}, random); break;
        case 3: compress(song, block, pick(-127, 127), pick(1, 500)); break;
        case 4: change_event_values(song, block, pick(0, 1) ? 7 : 130, {pick(-50, 50), pick(0, 300), pick(-500, 500), pick(0, 20)}, random); break;
        case 5: renumber_events(song, block, pick(0, 1) ? 7 : 130, pick(0, 131)); break;
        case 6: split_by_key(song, block, pick(30, 70), pick(30, 127), static_cast<SplitOthers>(pick(0, 3))); break;
        case 7: split_by_channel(song, block); break;
        case 8: time_expand(song, block, pick(1, 400)); keeps_notes = false; break;
        case 9: EXPECT_EQ(quantize(song, block, pick(1, 192), pick(0, 100), pick(0, 100)).result.error, Error::none); break;
        case 10: time_glide(song, block, pick(-191, 191)); keeps_notes = false; break;
        case 11: EXPECT_EQ(humanize(song, block, pick(0, 191), random).result.error, Error::none); break;
        case 12: legato(song, block, pick(1, 191)); break;
        case 13: change_lengths(song, block, pick(-500, 500), pick(-300, 300), pick(0, 100), random); break;
        case 14: unpedal(song, block, pick(0, 1)); break;
        case 15: block_continuity(song, block); keeps_notes = false; break;
        // The last two kinds repeat time_expand and time_glide with amounts that must leave the
        // timing alone, so here the note count has to hold.
        case 16: time_expand(song, block, 100); break;
        default: time_glide(song, block, 0); break;
        }
        ASSERT_EQ(check_song(song), "");
        if (keeps_notes) {
            EXPECT_EQ(note_ons(song, 0), notes) << testing::track_text(song, 0);
        }
    }
}

}  // namespace
}  // namespace seq::edit
