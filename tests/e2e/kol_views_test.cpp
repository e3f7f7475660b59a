// kol's three track-list views as whole screens: the dumps of a running kol
// on a small song, compared with tests/data/e2e/ (KOLM_ACCEPT=1 rewrites them;
// review the change with git diff before keeping it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden_file.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

// A track of `beats` beats with one note (a half beat long) on each of `on`.
TestTrack notes(const std::string& name, int channel, int patch, int beats, const std::vector<int>& on) {
    const int ch = (channel - 1) & 0x0F;
    TestTrack t{name, channel, beats, {}, patch};
    for (int b : on) {
        t.events.push_back({b, 0, 0x90 | ch, 60, 100});
        t.events.push_back({b, 96, 0x80 | ch, 60, 64});
    }
    return t;
}

std::vector<int> beats_from(int first, int last, int step = 1) {
    std::vector<int> out;
    for (int b = first; b <= last; b += step) out.push_back(b);
    return out;
}

// MIDI and FM tracks with names and programs, a gap in the piano, a drum
// measure repeated three times, an endless loop, a tempo track without a
// channel and empty slots; the song starts at tempo 132.
std::vector<TestTrack> fixture_song() {
    std::vector<int> piano = beats_from(0, 15);
    for (int b : beats_from(24, 31)) piano.push_back(b);
    TestTrack drums = notes("Drums", 10, 0, 4, beats_from(0, 3));
    drums.loops = 3;
    TestTrack pad = notes("FM pad with a long name", 18, 89, 16, {0, 8});
    pad.loops = 100;
    pad.looping_beat = 8;
    TestTrack tempo{"Tempo", 0, 24, {{0, 0, 0xF0, 132, 0xFF}, {16, 0, 0xF0, 150, 0xFF}}};
    return {notes("Piano", 1, 1, 32, piano), notes("Bass", 2, 33, 32, beats_from(0, 31, 4)), drums,
            notes("FM lead", 17, 80, 22, beats_from(8, 21)), pad, tempo};
}

TEST(KolViews, GlobalVarAndFullViewsOfASongAsWholeScreens) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "views.kol").string(), 132, fixture_song()));
    // The start-up's local control message lights the MIDI flash for 0.1 s;
    // the screens are taken once it is out, whatever the machine's speed.
    const std::string keys = "@wait 300 @snap global\n"
                             "DOWN DOWN RIGHT RIGHT RIGHT @snap global_moved\n"
                             "V DOWN @snap var\n"
                             "U DOWN @snap full\n"
                             "aX y\n";
    const RunResult r = run(kol_spec(dir, keys, {"views"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string golden = std::string(KOLM_TEST_DATA) + "/e2e/";
    for (const std::string name : {"global", "global_moved", "var", "full"})
        for (const std::string ext : {".txt", ".attr"})
            kolm_test::expect_golden_lines(golden + name + ext, dir.read(name + ext), name + ext);
}

}  // namespace
}  // namespace kolm_e2e
