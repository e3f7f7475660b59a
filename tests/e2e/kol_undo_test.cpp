// Undo and redo from the keyboard, as a user meets them: each command one
// step, the song back cell for cell, the message line saying what was undone.
#include <gtest/gtest.h>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

// Saves the song after each command of a single run and compares the saves as koldump's JSON, so
// undo is judged by song content and not just by its message. A failing koldump is reported under
// the name of the save, and the test carries on.
std::string json_of(const Scratch& dir, const std::string& name) {
    const RunResult dump = run({koldump_path(), {"--json", (dir / (name + ".kol")).string()}, {}, dir.dir().string()});
    EXPECT_EQ(dump.status, 0) << name << ": " << dump.out;
    return dump.out;
}

TEST(KolUndo, PasteAndCutUndoneTwiceAndRedoneOnce) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 8)}));
    // 270 is Alt+Backspace (undo), 277 Alt+Y (redo).
    const std::string keys =
        "\"z\" \"bb\" RIGHT RIGHT \"be\" \"bc\" @idle @save original "
        "DOWN \"bp2\" ENTER @idle @save pasted "
        "UP \"bk\" @idle @save cut "
        "270 @idle @snap undone @save undo1 "
        "270 @idle @save undo2 "
        "277 @idle @snap redone @save redo1 "
        "277 277 277 @idle @snap nothing aX y\n";
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string original = json_of(dir, "original"), pasted = json_of(dir, "pasted"), cut = json_of(dir, "cut");
    // Checked first, because if a command had changed nothing the undo comparisons would pass
    // without proving anything.
    ASSERT_NE(original, pasted) << "the paste changed the song";
    ASSERT_NE(pasted, cut) << "the cut changed the song";
    // The states run original, pasted, cut; two undos walk back through pasted to original, and
    // one redo returns to pasted.
    EXPECT_EQ(json_of(dir, "undo1"), pasted) << "the cut undone";
    EXPECT_EQ(json_of(dir, "undo2"), original) << "the paste undone";
    EXPECT_EQ(json_of(dir, "redo1"), pasted) << "the paste redone";

    const auto undone = lines_of(dir.read("undone.txt"));
    ASSERT_GT(undone.size(), 48u);
    EXPECT_NE(undone[48].find("Undone: "), std::string::npos) << undone[48];
    const auto redone = lines_of(dir.read("redone.txt"));
    EXPECT_NE(redone[48].find("Redone: Block pasted"), std::string::npos) << redone[48];
    const auto nothing = lines_of(dir.read("nothing.txt"));
    // Of the three redos at the end, the first restores the cut and leaves nothing for the others,
    // so the last message says so.
    EXPECT_NE(nothing[48].find("Nothing to redo"), std::string::npos) << nothing[48];
}

}  // namespace
}  // namespace kolm_e2e
