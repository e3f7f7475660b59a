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

TEST(KolRecord, ArchivedTrackOnlyPlays) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 2)}));
    const RunResult r = run(kol_spec(dir, "a ^R @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(message_line(dir, "after").find("Track archived: just playing"), std::string::npos)
        << message_line(dir, "after");
    EXPECT_TRUE(lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty()) << "an archived track is silent";
}

TEST(KolRecord, RecordPromptAnsweredWithEscStartsNoPass) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 2)}));
    const RunResult r = run(kol_spec(dir, "^R @snap prompt ESC @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(message_line(dir, "prompt").find("Press SPACE to record (overwriting mode)"), std::string::npos)
        << message_line(dir, "prompt");
    EXPECT_EQ(message_line(dir, "after").find("Press SPACE"), std::string::npos);
    EXPECT_TRUE(lines_starting(read_midi_log(dir / "midi.log"), "90 3C").empty()) << "no pass ran";
}

TEST(KolRecord, RecordingPassRunsUntilStoppedAndReturnsToItsStart) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 10)}));
    // From beat 8 with the count-down of 4: the song ends at beat 10, but a
    // recording pass does not end by itself.
    const RunResult r =
        run(kol_spec(dir, "^B \"8\" ENTER @snap before ^R \" \" @wait 3000 \" \" @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto ons = lines_starting(read_midi_log(dir / "midi.log"), "90 3C");
    // The pre-roll plays the song from the count-down's first beat.
    ASSERT_EQ(ons.size(), 6u);
    EXPECT_EQ(ons[0].beat, 4);
    const auto before = lines_of(dir.read("before.txt")), after = lines_of(dir.read("after.txt"));
    ASSERT_GT(before.size(), 1u);
    ASSERT_GT(after.size(), 1u);
    EXPECT_NE(before[1].find("0002:00:000"), std::string::npos) << before[1];
    EXPECT_EQ(after[1].substr(0, 50), before[1].substr(0, 50)) << "back at the record start";
}

}  // namespace
}  // namespace kolm_e2e
