// kol edits a song from the keyboard and the edit reaches the saved file.
#include <gtest/gtest.h>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(KolBlockEdit, SelectCopyPasteAndTheSavedSongHoldsThePaste) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 8)}));
    // Zoom in, mark beats 0..1 of track 0 and copy them; on track 1 at beat 2
    // paste them twice.
    const std::string keys =
        "\"z\" \"bb\" RIGHT RIGHT \"be\" \"bc\" DOWN \"bp2\" ENTER @idle @snap pasted aX y\n";
    RunSpec spec = kol_spec(dir, keys, {"song"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    const auto screen = lines_of(dir.read("pasted.txt"));
    ASSERT_GT(screen.size(), 48u);
    EXPECT_NE(screen[48].find("Block pasted"), std::string::npos) << screen[48];

    const RunResult dump = run({koldump_path(), {"--json", (dir / "saved.kol").string()}, {}, dir.dir().string()});
    ASSERT_EQ(dump.status, 0) << dump.out;
    const std::string source = track_json(dump.out, 0);
    const std::string pasted = track_json(dump.out, 1);
    ASSERT_FALSE(pasted.empty()) << dump.out;
    EXPECT_NE(source.find("\"beats\":8,"), std::string::npos) << source;
    // Two empty beats, then the two copied beats twice: a note in each.
    EXPECT_NE(pasted.find("\"beats\":6,"), std::string::npos) << pasted;
    EXPECT_EQ(count_of(pasted, ",144,60,100]"), 4) << pasted;
    EXPECT_EQ(count_of(pasted, "[0,144,60,100]"), 4) << pasted;
}

}  // namespace
}  // namespace kolm_e2e
