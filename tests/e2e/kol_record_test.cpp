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
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 2)}));
    // The song ends after two beats, but a recording pass does not end by itself.
    const RunResult r = run(kol_spec(dir, "^R \" \" @wait 3000 \" \" @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto log = read_midi_log(dir / "midi.log");
    EXPECT_EQ(lines_starting(log, "90 3C").size(), 2u);
    const auto lines = lines_of(dir.read("after.txt"));
    ASSERT_GT(lines.size(), 1u);
    EXPECT_NE(lines[1].find("0000:00:000"), std::string::npos) << "back at the record start: " << lines[1];
}

}  // namespace
}  // namespace kolm_e2e
