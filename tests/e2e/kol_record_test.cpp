// The recording side of the pass as far as the frame takes it: the checks
// before a recording pass and the record prompt.
#include <gtest/gtest.h>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

std::string message_line(const Scratch& dir, const std::string& dump) {
    const auto lines = lines_of(dir.read(dump + ".txt"));
    return lines.size() > 48 ? lines[48] : std::string();
}

// The record key answered without a pass: what the message line says, and
// that no note of the song went out.
TEST(KolRecord, RecordKeyWithoutAPassSaysWhyAndPlaysNothing) {
    struct Case {
        const char* what;
        const char* keys;
        const char* snap;     // the dump whose message line shows...
        const char* shown;    // ...this text
        const char* gone;     // and a text the "after" dump no longer shows (null: none)
    } cases[] = {
        {"an archived track only plays", "a ^R @snap after aX y\n", "after", "Track archived: just playing",
         nullptr},
        {"Esc at the record prompt", "^R @snap prompt ESC @snap after aX y\n", "prompt",
         "Press SPACE to record (overwriting mode)", "Press SPACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir(std::string("-") + c.snap);
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 2)}));
        const RunResult r = run(kol_spec(dir, c.keys, {"song"}));
        ASSERT_FALSE(r.timed_out) << r.out;
        EXPECT_NE(message_line(dir, c.snap).find(c.shown), std::string::npos) << message_line(dir, c.snap);
        if (c.gone) {
            EXPECT_EQ(message_line(dir, "after").find(c.gone), std::string::npos);
        }
        EXPECT_TRUE(lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty()) << "no note played";
    }
}

TEST(KolRecord, RecordingPassRunsUntilStoppedAndReturnsToItsStart) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 10)}));
    // From beat 8 with the count-down of 4: the song ends at beat 10, but a
    // recording pass does not end by itself.
    const RunResult r =
        run(kol_spec(dir, "^B \"8\" ENTER @snap before ^R \" \" @wait 3000 \" \" @snap keep n @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto ons = lines_starting(read_midi_log(dir / "midi.log"), "90 3C");
    // The pre-roll plays the song from the count-down's first beat; from the
    // record start the track falls silent, as the take overwrites it.
    ASSERT_EQ(ons.size(), 4u);
    EXPECT_EQ(ons[0].beat, 4);
    EXPECT_EQ(ons[3].beat, 7);
    const auto before = lines_of(dir.read("before.txt")), after = lines_of(dir.read("after.txt"));
    ASSERT_GT(before.size(), 1u);
    ASSERT_GT(after.size(), 1u);
    EXPECT_NE(before[1].find("0002:00:000"), std::string::npos) << before[1];
    EXPECT_EQ(after[1].substr(0, 50), before[1].substr(0, 50)) << "back at the record start";
    const auto keep = lines_of(dir.read("keep.txt"));
    ASSERT_GT(keep.size(), 48u);
    EXPECT_NE(keep[48].find("Keep recorded track ? (type space for yes)"), std::string::npos) << keep[48];
}

TEST(KolRecord, KeystartNoteStartsTheRecordingAndStopsIt) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239,
                           {one_note_per_beat("keys", 1, 60, 40), one_note_per_beat("other", 2, 62, 40)}));
    // ZAP on note 36; at the record prompt the note answers, in the pass it stops.
    const RunResult r = run(kol_spec(dir,
                                     "aA \"36\" ENTER ^R @wait 300 @midi 90 24 40 @wait 2000 @midi 90 24 40 "
                                     "@snap keep n aX y\n",
                                     {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(message_line(dir, "keep").find("Keep recorded track ?"), std::string::npos) << message_line(dir, "keep");
    const auto log = read_midi_log(dir / "midi.log");
    EXPECT_TRUE(lines_starting(log, "90 24").empty()) << "the keystart note is neither echoed nor recorded";
    const auto ons = lines_starting(log, "91 3E");
    EXPECT_GT(ons.size(), 0u) << "the pass ran";
    EXPECT_LT(ons.size(), 10u) << "the second keystart note stopped the pass";
}

}  // namespace
}  // namespace kolm_e2e
