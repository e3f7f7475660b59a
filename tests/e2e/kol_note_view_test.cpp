// The Note and Event views of a running kol: notes and events edited from
// the keyboard and the MIDI keyboard reach the saved song cell by cell, and
// the Note view follows a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "../support/golden_file.h"
#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

using Cell = std::array<int, 4>;

// The cells of one track in koldump --json output, beat markers and the
// start and end left out, each with its beat: {beat, tick, status, d1, d2}.
std::vector<std::array<int, 5>> track_events(const std::string& dump, int slot) {
    std::vector<std::array<int, 5>> out;
    const std::string key = "{\"slot\":" + std::to_string(slot) + ",";
    auto at = dump.find(key);
    if (at == std::string::npos) return out;
    at = dump.find("\"cell_list\":[", at);
    const auto end = dump.find("]]", at);
    std::string list = dump.substr(at + 13, end - at - 13 + 1);
    std::replace(list.begin(), list.end(), '[', ' ');
    std::replace(list.begin(), list.end(), ']', ' ');
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    int beat = -1;
    Cell c{};
    while (in >> c[0] >> c[1] >> c[2] >> c[3]) {
        if (c[0] == 192) ++beat;
        if (c[0] < 192) out.push_back({beat, c[0], c[1], c[2], c[3]});
    }
    return out;
}

std::string dump_json(const Scratch& dir, const std::string& file) {
    const RunResult d = run({koldump_path(), {"--json", (dir / file).string()}, {}, dir.dir().string()});
    EXPECT_EQ(d.status, 0) << d.out;
    return d.out;
}

std::string row(const std::string& screen, int n) {
    const auto lines = lines_of(screen);
    return n < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n)] : "";
}

using Events = std::vector<std::array<int, 5>>;

TEST(KolNoteView, NotesInsertedMovedResizedDeletedAndMadeBySeries) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {{"keys", 1, 4, {}}}));
    // A track without notes keeps the key window at 40: the cursor key is 60.
    const std::string keys =
        "N INS\n"                                      // 60 at 0:0, 48 ticks, velocity 127
        "RIGHT RIGHT UP UP INS\n"                      // 62 at 0:96
        "s F6 @idle @snap moved\n"                     // moved to 0:144, the cursor follows
        "l F8\n"                                       // 240 ticks long
        "v \"90\" ENTER\n"                             // velocity 90
        "INS @idle @snap refused\n"                    // the key still sounds there
        "HOME DOWN DOWN DEL\n"                         // the note of 60 goes
        "p ^Y \"1\" ENTER ^Y \"0\" ENTER ^Y \"2\" ENTER ^Y \"0\" ENTER ^Y \"96\" ENTER\n"
        "  ^Y \"48\" ENTER ^Y \"50\" ENTER ENTER ENTER ENTER ENTER ENTER\n"  // 48, 49, 50 at 1:0, 1:96, 2:0
        "x ^Y \"1\" ENTER ^Y \"0\" ENTER ^Y \"2\" ENTER ^Y \"0\" ENTER ^Y \"49\" ENTER ENTER ENTER\n"  // 49 goes
        "@save notes 270 @idle @save undone aX y\n";  // Alt+Backspace undoes the extraction
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(row(dir.read("moved.txt"), 48).find("Note moved"), std::string::npos) << dir.read("moved.txt");
    EXPECT_NE(row(dir.read("moved.txt"), 4).find("cur  0000:144 0000:048 062 127 127 01"), std::string::npos)
        << row(dir.read("moved.txt"), 4);
    EXPECT_NE(row(dir.read("refused.txt"), 48).find("Unable to insert"), std::string::npos);

    const Events want = {
        {0, 144, 0x90, 62, 90}, {1, 0, 0x90, 48, 127}, {1, 47, 0x80, 48, 127}, {1, 191, 0x80, 62, 127},
        {2, 0, 0x90, 50, 127},  {2, 47, 0x80, 50, 127}};
    EXPECT_EQ(track_events(dump_json(dir, "notes.kol"), 0), want);
    const Events undone = {{0, 144, 0x90, 62, 90}, {1, 0, 0x90, 48, 127}, {1, 47, 0x80, 48, 127},
                           {1, 96, 0x90, 49, 127}, {1, 143, 0x80, 49, 127}, {1, 191, 0x80, 62, 127},
                           {2, 0, 0x90, 50, 127}, {2, 47, 0x80, 50, 127}};
    EXPECT_EQ(track_events(dump_json(dir, "undone.kol"), 0), undone);
}

TEST(KolNoteView, EventsInsertedChangedAndInterpolated) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {{"keys", 1, 4, {}}}));
    const std::string keys =
        "C INS\n"                                  // controller 7 at 0:0 with the memorized 127
        "v F5\n"                                   // 123
        "^RIGHT \"0\" ENTER INS\n"             // the memorized value 0, at 1:0
        "l ^Y \"0\" ENTER ^Y \"0\" ENTER ^Y \"1\" ENTER ^Y \"0\" ENTER ^Y \"48\" ENTER n\n"
        "@idle @snap interpolated @save events aX y\n";
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(row(dir.read("interpolated.txt"), 48).find("Interpolation done"), std::string::npos)
        << dir.read("interpolated.txt");
    const Events want = {{0, 0, 0xB0, 7, 123}, {0, 48, 0xB0, 7, 93}, {0, 96, 0xB0, 7, 62}, {0, 144, 0xB0, 7, 31},
                         {1, 0, 0xB0, 7, 0}};
    EXPECT_EQ(track_events(dump_json(dir, "events.kol"), 0), want);
}

TEST(KolNoteView, StepEntryFromTheMidiKeyboard) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {{"keys", 1, 2, {}}}));
    // Notes played before the view opened are not entered; with step entry
    // on each played note goes in at the cursor, which moves on by 48 ticks.
    const std::string keys =
        "@midi 90 30 40 80 30 00\n@wait 200 N @wait 100 ^E\n"
        "@midi 90 3C 64 80 3C 00\n@wait 300\n"
        "@midi 90 40 50 80 40 00\n@wait 300\n"
        "@idle @snap stepped @save steps aX y\n";
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const Events want = {{0, 0, 0x90, 60, 100}, {0, 47, 0x80, 60, 127}, {0, 48, 0x90, 64, 80}, {0, 95, 0x80, 64, 127}};
    EXPECT_EQ(track_events(dump_json(dir, "steps.kol"), 0), want);
    EXPECT_NE(row(dir.read("stepped.txt"), 4).find("ins  0000:096"), std::string::npos) << row(dir.read("stepped.txt"), 4);
}

TEST(KolNoteView, TheNoteViewPagesWithAPass) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 16)}));
    // At tempo 239 a beat lasts 0.25 s: after 2.5 s (less the pass's count-in
    // and start) the pass has left the first unit of 4 beats.
    const std::string keys = "N @idle \" \" @wait 2500 @shot playing \" \" @idle @snap stopped aX y\n";
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string playing = dir.read("playing.txt");
    EXPECT_NE(row(playing, 47).find("scal disp *Center"), std::string::npos) << playing;
    EXPECT_EQ(row(playing, 6).find("0000"), std::string::npos) << row(playing, 6);
    EXPECT_EQ(row(playing, 6).find("\xE2\x86\x93"), 6u) << row(playing, 6);  // a page of this pass
    EXPECT_NE(row(dir.read("stopped.txt"), 47).find("echo unit inc"), std::string::npos);
    // The roll of any page of this song is the same: a golden of rows 7..47.
    const auto lines = lines_of(playing);
    std::string roll;
    for (std::size_t i = 7; i <= 47 && i < lines.size(); ++i) roll += lines[i] + "\n";
    kolm_test::expect_golden_lines(std::string(KOLM_TEST_DATA) + "/e2e/note_playing.txt", roll, "note_playing.txt");
}

}  // namespace
}  // namespace kolm_e2e
