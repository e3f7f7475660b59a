// kol's Manip menus from the keyboard: the manipulation reaches the saved song.
#include <gtest/gtest.h>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

// Runs kol on song.kol with `keys` after the block of beats 0..1 of track 0
// is selected and the Manip menus opened; returns koldump's JSON of the
// saved song and the message line at the end.
struct Outcome {
    // The dump of the whole song; callers cut single tracks out of it with track_json.
    std::string json;
    // Stays empty when the snapshot has no row 48, so a test looking for a message fails there.
    std::string message;
};
Outcome manipulate(const Scratch& dir, const std::string& keys) {
    // The block starts at the cursor's first cell and ends after two steps right, which takes in
    // beats 0 and 1. The caller's keys therefore begin with the Manip menu already open.
    const std::string script = "\"z\" \"bb\" RIGHT RIGHT \"be\" \"bm\" " + keys + " @idle @snap done aX y\n";
    RunSpec spec = kol_spec(dir, script, {"song"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
    // After a failure the rest still runs and the Outcome may be incomplete.
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    Outcome o;
    const auto screen = lines_of(dir.read("done.txt"));
    if (screen.size() > 48) o.message = screen[48];
    const RunResult dump = run({koldump_path(), {"--json", (dir / "saved.kol").string()}, {}, dir.dir().string()});
    EXPECT_EQ(dump.status, 0) << dump.out;
    o.json = dump.out;
    return o;
}

// Cuts away the fields ahead of the events, so two tracks can be compared by their events alone. A
// track without the key gives an empty string.
std::string cell_list(const std::string& track) {
    const auto at = track.find("\"cell_list\"");
    return at == std::string::npos ? "" : track.substr(at);
}

RunResult run_dump(const Scratch& dir, const std::string& file) {
    return run({koldump_path(), {"--json", (dir / file).string()}, {}, dir.dir().string()});
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(KolManip, QuantizeWithSwingMovesATakeOntoTheSwungGrid) {
    Scratch dir;
    // Each event is beat, tick, status, note, velocity, with 192 ticks to a beat. The last note
    // crosses from beat 0 into beat 1, to test rounding over the beat line.
    TestTrack take{"take", 1, 2,
                   {{0, 5, 0x90, 60, 100}, {0, 40, 0x80, 60, 0}, {0, 40, 0x90, 62, 90}, {0, 80, 0x80, 62, 0},
                    {0, 100, 0x90, 64, 80}, {0, 140, 0x80, 64, 0}, {0, 190, 0x90, 65, 70}, {1, 20, 0x80, 65, 0}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {take}));
    // Menu 2, quantize: divisor 8, rate 0, swing 75.
    const Outcome o = manipulate(dir, "ENTER \"q\" \"8\" ENTER ENTER \"75\" ENTER");
    EXPECT_TRUE(has(o.message, "Quantization done")) << o.message;
    // With 24 ticks to a step, swing 75 puts the second step of each pair at 36 of 48. The note at
    // 40 goes to 36 and its end from 80 to 76, keeping 40 ticks. The note at 190 is nearer to 192
    // than to 180, so it starts beat 1 at tick 0, and its length of 22 ends it at tick 22.
    const std::string t = track_json(o.json, 0);
    // The swung grid of eighths: 0, 36, 48, 84, 96, ...; lengths kept.
    for (const char* cell : {"[0,144,60,100]", "[35,128,60,0]", "[36,144,62,90]", "[76,128,62,0]",
                             "[96,144,64,80]", "[136,128,64,0]", "[0,144,65,70]", "[22,128,65,0]"})
        EXPECT_TRUE(has(t, cell)) << cell << " in " << t;
}

TEST(KolManip, QuantizeWithSwingOnARecordedTake) {
    Scratch dir;
    // An empty track of eight beats to record into, so the note-ons found later can only be the
    // played ones.
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {TestTrack{"take", 1, 8, {}}}));
    // Three notes played into a recording pass after its count-down of four
    // beats (2 s at tempo 120), kept; then beats 0..3 quantized to halves of a
    // beat with swing 75: the grid points of a beat are 0 and 144.
    const std::string keys =
        "^R \" \" @wait 2300 @midi 90 3C 64 @wait 200 @midi 80 3C 00 @wait 330 @midi 90 3E 64 @wait 150 "
        "@midi 80 3E 00 @wait 420 @midi 90 40 64 @wait 100 @midi 80 40 00 @wait 300 \" \" @snap keep \" \" @idle "
        "\"z\" \"bb\" RIGHT RIGHT RIGHT RIGHT \"be\" \"bm\" ENTER \"q\" \"2\" ENTER ENTER \"75\" ENTER "
        "@idle @snap done aX y\n";
    RunSpec spec = kol_spec(dir, keys, {"song"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const auto screen = lines_of(dir.read("done.txt"));
    ASSERT_GT(screen.size(), 48u);
    EXPECT_TRUE(has(screen[48], "Quantization done")) << screen[48];
    const std::string t = track_json(run_dump(dir, "saved.kol").out, 0);
    int ons = 0;
    // Finds note-ons by their status. A note or velocity cannot reach 144, and a tick follows a
    // bracket rather than a comma, so neither is mistaken for one. The tick is then read back from
    // the cell's opening bracket.
    for (auto at = t.find(",144,"); at != std::string::npos; at = t.find(",144,", at + 1)) {
        const auto open = t.rfind('[', at);
        const int tick = std::stoi(t.substr(open + 1, at - open - 1));
        // Either grid point will do, because the notes arrive in real time. The first comes about
        // 300 ms after the count-down, near tick 115 of 192, and so goes to 144; a late note may
        // round up to the next beat's 0.
        EXPECT_TRUE(tick == 0 || tick == 144) << "a note-on at tick " << tick << " in " << t;
        ++ons;
    }
    // Without the count, a take with no notes at all would pass the loop above.
    EXPECT_EQ(ons, 3) << t;
}

TEST(KolManip, SplitByChannelOfAMixedTrack) {
    Scratch dir;
    TestTrack mixed{"mixed", 0, 2,
                    {{0, 0, 0x90, 60, 100}, {0, 10, 0x99, 36, 100}, {0, 20, 0x89, 36, 0}, {1, 0, 0x80, 60, 0}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {mixed}));
    const Outcome o = manipulate(dir, "ENTER ENTER \"c\"");
    EXPECT_TRUE(has(o.message, "Channel splitting done")) << o.message;
    // The new tracks take the next slots in channel order, channel 1 in slot 1 and channel 10 in
    // slot 2, with none for the channels between.
    const std::string one = track_json(o.json, 1), ten = track_json(o.json, 2);
    EXPECT_TRUE(has(one, "\"track_flags\":16,")) << one;
    EXPECT_TRUE(has(one, "\"name\":\"mixed         C01\"")) << one;
    EXPECT_TRUE(has(one, "[0,144,60,100]") && has(one, "[0,128,60,0]") && !has(one, ",153,")) << one;
    // The flags differ by 9 from those of the first split track, as channel 10 does from channel
    // 1.
    EXPECT_TRUE(has(ten, "\"track_flags\":25,")) << ten;
    EXPECT_TRUE(has(ten, "\"name\":\"mixed         C10\"")) << ten;
    EXPECT_TRUE(has(ten, "[10,153,36,100]") && !has(ten, ",144,")) << ten;
    EXPECT_EQ(track_json(o.json, 3), "") << "no slot for a channel without events";
    EXPECT_TRUE(has(track_json(o.json, 0), "[10,153,36,100]")) << "the block track keeps its events";
}

TEST(KolManip, HumanizeWithAFixedSeedRepeats) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // The run number gives the two scratch directories different names; each run starts from a
        // newly written song.
        Scratch dir(std::to_string(run));
        ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
        const Outcome o = manipulate(dir, "ENTER \"h\" \"20\" ENTER");
        EXPECT_TRUE(has(o.message, "Humanization done")) << o.message;
        const std::string t = track_json(o.json, 0);
        if (run == 0) {
            first = t;
            const RunResult before = run_dump(dir, "song.kol");
            // Shows that humanizing changed something; otherwise two untouched songs would pass as
            // a repeat.
            EXPECT_NE(cell_list(track_json(before.out, 0)), cell_list(t)) << "the notes moved";
        } else {
            EXPECT_EQ(t, first);
        }
    }
}

TEST(KolManip, AManipulationIsOneStepToUndo) {
    Scratch dir;
    TestTrack take{"take", 1, 2, {{0, 5, 0x90, 60, 100}, {0, 40, 0x80, 60, 0}, {0, 100, 0x90, 64, 80}, {0, 140, 0x80, 64, 0}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {take}));
    const std::string keys = "\"z\" \"bb\" RIGHT RIGHT \"be\" @idle @save original \"bm\" ENTER \"q\" ENTER ENTER ENTER "
                             "@idle @save quantized 270 @idle @snap undone @save undone aX y\n";
    // The script saves the song at three moments of one run. A single key, 270, stands between the
    // second and third, so one step has to take back the whole quantization.
    const RunResult r = run(kol_spec(dir, keys, {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string original = cell_list(track_json(run_dump(dir, "original.kol").out, 0));
    const std::string quantized = cell_list(track_json(run_dump(dir, "quantized.kol").out, 0));
    const std::string undone = cell_list(track_json(run_dump(dir, "undone.kol").out, 0));
    // If the dumps had failed, all three lists would be empty and the last comparison would hold
    // for nothing.
    ASSERT_FALSE(original.empty());
    EXPECT_NE(quantized, original);
    EXPECT_EQ(undone, original);
    const auto screen = lines_of(dir.read("undone.txt"));
    ASSERT_GT(screen.size(), 48u);
    EXPECT_TRUE(has(screen[48], "Quantization done")) << screen[48];  // "Undone: Quantization done"
}

TEST(KolManip, NoSelectedBlockFromTheBlockMenu) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
    // Goes without manipulate(), which would mark a block first.
    RunSpec spec = kol_spec(dir, "\"bm\" \"s\" @idle @snap done aX y\n", {"song"});
    const RunResult r = run(spec);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto screen = lines_of(dir.read("done.txt"));
    ASSERT_GT(screen.size(), 48u);
    EXPECT_TRUE(has(screen[48], "No selected block")) << screen[48];
}

}  // namespace
}  // namespace kolm_e2e
