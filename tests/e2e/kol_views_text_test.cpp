// kol's track settings, text views and keyboard macros end to end: key
// scripts on small songs, the saved song read back with koldump --json, the
// MIDI log of a pass, "macros.cfg".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

// Drives kol with key scripts in scratch directories and judges it by what it leaves behind:
// screen snapshots, the saved song and the MIDI log. Each test writes song.kol first, because the
// scripts run kol with "song" as its argument. `@snap x` leaves x.txt for screen_row to read, and
// `@save saved` leaves saved.kol for json_of, whose text track_field then searches. Rows count
// from 0 and must not be negative; a row past the end reads as empty, so a short dump fails its
// expectation instead of being read out of bounds.
std::string screen_row(const Scratch& dir, const std::string& dump, int r) {
    const auto lines = lines_of(dir.read(dump + ".txt"));
    return r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : std::string();
}

// The saved song as koldump's JSON.
std::string json_of(const Scratch& dir, const std::string& song) {
    // The check below is an EXPECT because a fatal ASSERT can't be used in a function that returns
    // a value; after a failed dump the caller goes on with whatever was printed.
    const RunResult dump = run({koldump_path(), {"--json", (dir / song).string()}, {}, dir.dir().string()});
    EXPECT_EQ(dump.status, 0) << dump.out;
    return dump.out;
}

// `"name":value` of the track in `slot`, as written ("" when absent).
std::string track_field(const std::string& json, int slot, const std::string& name) {
    // The comma after the number keeps slot 1 from matching slot 10.
    const std::size_t at = json.find("{\"slot\":" + std::to_string(slot) + ",");
    if (at == std::string::npos) return "";
    const std::size_t f = json.find("\"" + name + "\":", at);
    if (f == std::string::npos) return "";
    // The 3 skips two quotes and the colon: for "delay":191 the value starts 5 + 3 = 8 characters
    // after the opening quote.
    const std::size_t from = f + name.size() + 3;
    // The value ends at the first comma or closing brace, so a text value keeps its quotes and
    // must contain neither character.
    return json.substr(from, json.find_first_of(",}", from) - from);
}

// Expects a normal exit with status 0, so a script has to end by quitting kol, as the closing `aX
// y` does. The extra variables go after those kol_spec has set.
RunResult run_kol(const Scratch& dir, const std::string& keys, std::vector<std::string> env = {}) {
    RunSpec spec = kol_spec(dir, keys, {"song"});
    for (auto& e : env) spec.env.push_back(e);
    const RunResult r = run(spec);
    EXPECT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    return r;
}

TEST(KolVarView, EveryColumnReachesTheSavedSong) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120,
                           {one_note_per_beat("lead", 1, 60, 8), one_note_per_beat("pad", 2, 64, 8)}));
    // A letter picks the column and the keys after it change the value there. Everything before
    // DOWN edits the first track. The prompt snapshot falls between "-" and the digits, so it
    // shows a half-typed number.
    const std::string keys = "V\n"
                             "\"c\" \"3\" ENTER\n"               // channel 3
                             "\"o\" F8 F8\n"                     // volume: none (-1) -> 9 -> 19
                             "\"p\" \"4\" \"2\" ENTER\n"         // program 42
                             "\"b\" \"*\"\n"                     // balance 63
                             "\"k\" \"-\" @snap prompt \"1\" \"2\" ENTER\n"  // key -12
                             "\"v\" F7\n"                        // velocity -10
                             "\"d\" \"9\" \"9\" \"9\" ENTER\n"   // delay clamped to 191
                             "\"g\" \"2\" ENTER \"x\" \"3\" ENTER\n"  // loop from beat 2, 3 times
                             "\"f\" \"f\" \"f\" \"b\"\n"         // filters on, then the bender filtered
                             "\"i\" \"2\" \"0\" \"0\" ENTER\n"   // bank 200
                             "\"n\" 25 \"Lead line\" ENTER\n"
                             "DOWN \"c\" \"3\" ENTER\n"          // pad on channel 3: shares the lead's settings
                             "@snap var @save saved aX y\n";
    run_kol(dir, keys);
    EXPECT_NE(screen_row(dir, "prompt", 48).find("Key transpose (-128..127)=-"), std::string::npos)
        << screen_row(dir, "prompt", 48);
    const std::string json = json_of(dir, "saved.kol");
    // Compared as text, exactly as the JSON spells it: numbers are decimal, so the filters read
    // 128 + 32 = 160, and the name keeps its quotes.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"track_flags", "18"},        {"initial_volume", "19"}, {"initial_patch", "42"},
        {"initial_balance", "63"},    {"key_transpose", "-12"}, {"velocity_transpose", "-10"},
        {"delay", "191"},             {"looping_beat", "2"},    {"loops", "3"},
        {"filters", std::to_string(0x80 | 0x20)}, {"initial_bank", "200"}, {"name", "\"Lead line\""},
    };
    for (const auto& [name, value] : want) EXPECT_EQ(track_field(json, 0, name), value) << name;
    // The script gave the second track nothing but its channel, so equal values must come from
    // sharing. The loop above has already fixed the first track's values, so two absent fields
    // can't pass as equal.
    for (const char* shared : {"initial_volume", "initial_patch", "initial_balance", "initial_bank"})
        EXPECT_EQ(track_field(json, 1, shared), track_field(json, 0, shared)) << shared;
    EXPECT_NE(screen_row(dir, "var", 6).find("03 042"), std::string::npos) << screen_row(dir, "var", 6);
}

TEST(KolVarView, AVolumeChangeDuringAPassGoesOutAtOnce) {
    Scratch dir;
    // At 120 beats a minute a beat lasts 500 ms, so 40 beats make a 20 s song. F8 comes 1500 ms
    // after the space, around beat 3, and the 600 ms that follow leave room for at least one more
    // note.
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 40)}));
    // No count-down: the pass starts at beat 0.
    run_kol(dir, "aC \"0\" ENTER \"0\" ENTER V \"o\" \" \" @wait 1500 F8 @wait 600 \" \" @idle aX y\n");
    const auto log = read_midi_log(dir / "midi.log");
    // B0 07 is controller 7, channel volume, on MIDI channel 1; 90 3C below is a note-on for note
    // 60 on the same channel.
    const auto volumes = lines_starting(log, "B0 07");
    ASSERT_FALSE(volumes.empty()) << "no volume controller in the log";
    // The last one is taken because a volume may also go out as the pass starts.
    const MidiLine& v = volumes.back();
    EXPECT_GT(v.beat, 0) << "sent during the pass, not at its start";
    const auto notes = lines_starting(log, "90 3C");
    ASSERT_FALSE(notes.empty());
    // A note after the controller rules out a volume that was held back until the pass ended.
    EXPECT_LT(v.us, notes.back().us) << "the pass went on after it";
}

TEST(KolInfoView, NotesWithATemplateAndTheDate) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    // KOLMNOW fixes the clock, which makes the inserted date a constant: 2026-03-04 comes back day
    // first, as 04/03/2026.
    run_kol(dir, "I \"Spring song\" ENTER ^F2 ENTER ^F1 \"song\" ENTER @snap info ESC @save saved aX y\n",
            {"KOLMNOW=2026-03-04 05:06:07"});
    EXPECT_EQ(screen_row(dir, "info", 3).substr(0, 30).find("INFO VIEW"), 3u) << screen_row(dir, "info", 3);
    const std::string json = json_of(dir, "saved.kol");
    // The doubled backslash matches the JSON escape for a line break, not a real line break. The
    // three pieces must follow each other in the order they were entered.
    EXPECT_NE(json.find("\"notes\":\"Spring song\\n04/03/2026 05:06:07\\nTitle    :"), std::string::npos)
        << json.substr(0, 300);
}

TEST(KolLookView, StatisticsOfAFixtureTrack) {
    Scratch dir;
    // The track plays its 8 beats, then repeats beats 4 to 8 three times: 8 + 3 * 4 = 20 beats,
    // which is 10 s at 120. The note count stays 8, since it counts stored notes rather than
    // repeats.
    TestTrack t = one_note_per_beat("looped", 1, 60, 8);
    t.loops = 3;
    t.looping_beat = 4;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {t}));
    run_kol(dir, "L @snap look aX y\n");
    EXPECT_NE(screen_row(dir, "look", 6).find("total time  : 00h00m10s"), std::string::npos) << dir.read("look.txt");
    EXPECT_NE(screen_row(dir, "look", 8).find("nb beats tot: 20"), std::string::npos) << dir.read("look.txt");
    EXPECT_NE(dir.read("look.txt").find("nb note on  : 8"), std::string::npos) << dir.read("look.txt");
}

TEST(KolHelpView, F1ShowsTheShippedHelpFile) {
    Scratch dir;  // no KOL.HLP here: the shipped one
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    run_kol(dir, "F1 @snap help PGDOWN @snap help2 G aX y\n");
    EXPECT_NE(screen_row(dir, "help", 6).find("KOLM for Linux - help"), std::string::npos) << dir.read("help.txt");
    EXPECT_NE(screen_row(dir, "help", 48).find("Help file loaded"), std::string::npos);
    EXPECT_NE(screen_row(dir, "help2", 4).find("021:"), std::string::npos) << screen_row(dir, "help2", 4);
}

TEST(KolMacros, RecordedPlayedSavedWithTheSongAndToMacrosCfg) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    // Macro 1: Var view, volume column, +10 (run while recorded), then played
    // twice: from none (-1) to 9, 19, 29.
    run_kol(dir, "11 \"1\" \"V\" \"o\" F8 11 G MACRO1 @idle MACRO1 @idle @snap played 11 \"s\" "
                 "@save saved aX y\n");
    const std::string json = json_of(dir, "saved.kol");
    // 86 and 111 are the character codes of V and o, and 322 stands for F8. Macro 0 stays empty,
    // and neither the digit that chose the macro nor the closing 11 is recorded.
    EXPECT_NE(json.find("\"macros\":[[],[86,111,322],"), std::string::npos) << json.substr(0, 200);
    EXPECT_EQ(track_field(json, 0, "initial_volume"), "29") << "the macro played twice after its recording";
    const std::vector<std::string> cfg = lines_of(dir.read("macros.cfg"));
    // One line for each of the ten macros, empty ones included. The codes end with -1, so an empty
    // macro is just that terminator.
    ASSERT_EQ(cfg.size(), 10u) << dir.read("macros.cfg");
    EXPECT_EQ(cfg[0], "MACRO0 -1 ");
    EXPECT_EQ(cfg[1], "MACRO1 86 111 322 -1 ");
}

// "macros.cfg" is what kolconf reads: a copy of kol configured with it
// starts with the macro.
TEST(KolMacros, MacrosCfgConfiguresACopyOfKol) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    // The song is not saved here, so its volume is still none. One play of the macro in the copy
    // therefore gives 9.
    run_kol(dir, "11 \"2\" \"V\" \"o\" F8 11 11 \"s\" aX y\n");
    ASSERT_NE(dir.read("macros.cfg").find("MACRO2 86 111 322 -1 "), std::string::npos) << dir.read("macros.cfg");
    std::filesystem::copy_file(kol_path(), dir / "kol");
    const RunResult conf = run({KOLM_BIN_DIR "/kolconf", {"-ekol", "-n", "macros.cfg"}, {}, dir.dir().string()});
    ASSERT_EQ(conf.status, 0) << conf.out;
    RunSpec spec = kol_spec(dir, "MACRO2 @idle @save saved aX y\n", {"song"});
    // Only the program is swapped; the arguments and environment stay those of an ordinary run.
    spec.program = (dir / "kol").string();
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(track_field(json_of(dir, "saved.kol"), 0, "initial_volume"), "9") << "the configured macro played";
}

}  // namespace
}  // namespace kolm_e2e
