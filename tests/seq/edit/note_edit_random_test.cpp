// Random note and event edits, as the Note and Event views make them, on a
// track that starts empty: whatever succeeds or is refused, the track keeps
// its cell-list invariants, every note its partner, and its beat summaries
// agree with a recount; a refused edit changes nothing.
#include <gtest/gtest.h>

#include <random>

#include "seq/edit/event_edit.h"
#include "seq/edit/extract.h"
#include "seq/edit/interpolate.h"
#include "seq/edit/note_edit.h"
#include "seq/edit/progression.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using NoteEditRandom = EditTest;

// The random edits go to this slot alone. Other tests here use other slots, but each test gets its
// own song from the fixture, so the number itself carries no meaning.
constexpr int T = 4;

// The beat summaries as a fresh recount gives them.
std::string summaries(song::Song& song) {
    std::string out;
    const song::TrackHeader& h = song.slots[T];
    // Walks the cells in track order, so two results compare beat by beat. The mask keeps the low
    // seven bits of a summary; a difference in the eighth bit goes unnoticed.
    for (int i = 0; i < h.cells; ++i)
        if (h.events[i].is_beat_mark()) out += std::to_string(h.events[i].beat_summary() & 0x7F) + ",";
    return out;
}

TEST_F(NoteEditRandom, EditsKeepTheTrackSound) {
    // Fixed seeds for both generators make each run repeat the same 3000 edits, so the step number
    // in a failure message is enough to find the edit again.
    std::mt19937 rng(17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Random random(5);
    for (int step = 0; step < 3000; ++step) {
        const std::string before = text(T);
        // Twelve beats and six keys are few enough that edits often meet earlier notes, which
        // exercises refusals as well as successes.
        const int beat = pick(0, 11), tick = pick(0, 191), key = pick(58, 63);
        const int kind = pick(0, 1) ? 7 : song::EVENT_BENDER;
        EditResult r;
        switch (pick(0, 9)) {
        case 0:
        case 1: r = insert_note(song, T, {beat, tick, pick(1, 500), pick(0, 1), key, pick(0, 127), pick(0, 127)}); break;
        case 2: {
            // The search may find no note. The result still goes to move_note, which has to cope
            // with it; has_off() guards length(), and 10 stands in when there is no note-off to
            // measure to.
            const FoundNote n = find_note(song, T, beat, 0, 191, key);
            r = move_note(song, T, n, pick(0, 11), pick(0, 191), n.has_off() ? n.length() : 10, false);
            break;
        }
        case 3: r = move_note(song, T, find_note(song, T, beat, 0, 191, key), beat, tick, pick(1, 900), true); break;
        case 4: r = change_note_key(song, T, find_note(song, T, beat, 0, 191, key), pick(58, 63)); break;
        case 5: r = delete_note(song, T, find_note(song, T, beat, 0, 191, key)); break;
        case 6: r = insert_kind_event(song, T, kind, beat, tick, 0, pick(-100, 100)); break;
        case 7: {
            const int e = find_event(song, T, beat, 0, 191, kind);
            // Without an event there is no index to pass on, so the default result is used and the
            // track stays as it was.
            r = e < 0 ? EditResult{} : move_event(song, T, e, kind, pick(0, 11), pick(0, 191));
            break;
        }
        case 8:
            if (pick(0, 1))
                r = extract_notes(song, T, {beat * 192, beat * 192 + pick(0, 400), 58, pick(58, 63), 0});
            else
                r = interpolate(song, T, {beat * 192, beat * 192 + pick(0, 600), pick(1, 48), kind, pick(0, 1) == 1});
            break;
        default: {
            NoteProgression p;
            // Progressions take ticks counted from the start of the track: beat 2, tick 5 is 2 *
            // 192 + 5 = 389. The end is never before the start.
            p.start = beat * 192 + tick;
            p.end = p.start + pick(0, 800);
            p.step = pick(1, 200);
            p.start_key = key;
            p.end_key = pick(58, 63);
            p.curve = pick(-100, 100);
            p.random = pick(0, 3);
            p.length = pick(1, 300);
            r = note_progression(song, T, p, random);
            break;
        }
        }
        ASSERT_EQ(song::check_track(song, T), "") << "step " << step << "\n" << text(T);
        ASSERT_EQ(testing::unpaired_note(song, T), "") << "step " << step << "\n" << text(T);
        // Running out of memory is exempt from the comparison; such an edit has to meet just the
        // two checks above.
        if (!r.ok() && r.error != Error::not_enough_memory) {
            ASSERT_EQ(text(T), before) << "step " << step;
        }
        if (song.slots[T].events) {
            // The recount writes into the track's own beat marks, so the summaries the edit left
            // must be copied out first.
            const std::string kept = summaries(song);
            song.recompute_summaries(0, song::MAX_BEATS - 1, T, song::SUMMARY_ALL);
            ASSERT_EQ(summaries(song), kept) << "step " << step << "\n" << text(T);
        }
    }
}

}  // namespace
}  // namespace seq::edit
