// Recording in kol as a musician does it: Ctrl+R, SPACE at the prompt, notes
// arriving on the MIDI input while the pass runs, SPACE to stop, the keep
// question; the song written at exit shows what became of the track.
#include <gtest/gtest.h>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A 40-beat song at tempo 239 with one note per beat on track 0; the key
// script records into track 0 from beat 0 (after the record count-down) and
// answers the keep question with `answer`. Returns koldump's text of the
// song saved at exit.
std::string record_session(const Scratch& dir, const std::string& answer,
                           const std::string& start = "18 @wait 200 \" \"") {
    EXPECT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 40)}));
    const std::string keys = start + " @wait 1600 @midi 90 3E 70 @wait 500 @midi 80 3E 20 @wait 300 \" \" @wait 300 " +
                             answer + " @idle aX y\n";
    RunSpec spec = kol_spec(dir, keys, {"song"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const RunResult dump = run({koldump_path(), {(dir / "saved.kol").string()}, {}, dir.dir().string()});
    EXPECT_EQ(dump.status, 0) << dump.out;
    return dump.out;
}

TEST(RecordSession, AKeptTakeReplacesTheBeatsItWasRecordedOver) {
    Scratch dir;
    const std::string song = record_session(dir, "\" \"");
    // The note played is in the track, with its own release; the notes of
    // the beats recorded over are gone, those after the stop are kept.
    EXPECT_EQ(count_of(song, "90 3E 70"), 1) << song;
    EXPECT_EQ(count_of(song, "80 3E 20"), 1) << song;
    const int kept = count_of(song, "90 3C 64");
    EXPECT_GT(kept, 20) << song;
    EXPECT_LT(kept, 40) << song;
    EXPECT_EQ(count_of(song, "80 3C 40"), kept) << song;
    EXPECT_NE(song.find("40 beats"), std::string::npos) << song;
}

TEST(RecordSession, CtrlRDuringAPlayPassDropsIntoRecording) {
    Scratch dir;
    // SPACE plays (four beats of count-down), Ctrl+R drops in a beat or two
    // into the song; the note follows.
    const std::string song = record_session(dir, "\" \"", "\" \" @wait 1600 18");
    EXPECT_EQ(count_of(song, "90 3E 70"), 1) << song;
    EXPECT_EQ(count_of(song, "80 3E 20"), 1) << song;
    const int kept = count_of(song, "90 3C 64");
    EXPECT_GT(kept, 20) << song;
    EXPECT_LT(kept, 40) << song;
    // The beats before the drop-in are still there.
    EXPECT_NE(song.find("      0:000  90 3C 64"), std::string::npos) << song;
}

TEST(RecordSession, ATakeNotKeptLeavesTheTrackAsItWas) {
    Scratch dir;
    const std::string song = record_session(dir, "n");
    EXPECT_EQ(count_of(song, "90 3E 70"), 0) << song;
    EXPECT_EQ(count_of(song, "90 3C 64"), 40) << song;
}

}  // namespace
}  // namespace kolm_e2e
