// kol as a whole, headless: key scripts in, MIDI log and screen dumps out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

// Compared with the end of the output only, so whatever the program prints earlier does not
// matter.
const std::string CLOSING = "Oooh, my poor ear! Anyway, thanks for trying KOLM...  ;-)\n\nKOLM 1.0\n";

// Rows count from 0. A dump that is missing or too short gives an empty string, so a check that
// some text is absent passes on it as well.
std::string row(const Scratch& dir, const std::string& dump, int r) {
    const auto lines = lines_of(dir.read(dump + ".txt"));
    return r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : std::string();
}

// The attribute byte at (col, row) of a dump.
int attribute(const Scratch& dir, const std::string& dump, int col, int r) {
    // Each cell takes two hex digits with nothing between them: column 1 is read from characters 2
    // and 3 of its line.
    const auto lines = lines_of(dir.read(dump + ".attr"));
    if (r >= static_cast<int>(lines.size())) return -1;
    return std::stoi(lines[static_cast<std::size_t>(r)].substr(static_cast<std::size_t>(col) * 2, 2), nullptr, 16);
}

// The character at a column of a dump row (UTF-8 decoded), 0 past its end.
char32_t char_at(const std::string& text, int col) {
    int c = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence, and the mask below keeps its payload
        // bits. For E2 96 88 the length is 3 and the mask 0x0F, leaving 2; the two following bytes
        // add six bits each, making 0x96 and then 0x2588.
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
        // The size test stops a sequence cut off at the end of the row from being read past the
        // string.
        for (int k = 1; k < len && i + static_cast<std::size_t>(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        // Columns count decoded characters, not bytes, so box drawing to the left does not shift
        // the result.
        if (c++ == col) return cp;
        i += static_cast<std::size_t>(len);
    }
    return 0;
}

// The length is tested first, as the subtraction would wrap around for a string shorter than the
// tail.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every synth is silenced on the way out: sustain off and all notes off on
// each of the 16 channels (running status may leave out repeated statuses).
void expect_notes_off_at_end(const std::vector<MidiLine>& log) {
    // Two log lines for each of 16 channels make 32. The check also keeps the start index below
    // from wrapping. As an ASSERT inside a helper it leaves only this function; the calling test
    // goes on.
    ASSERT_GE(log.size(), 32u);
    int all_off = 0;
    // Only the end of each line is compared, so an all notes off counts with or without its status
    // byte in front.
    for (std::size_t i = log.size() - 32; i < log.size(); ++i)
        if (ends_with(log[i].bytes, "7B 00")) ++all_off;
    EXPECT_EQ(all_off, 16);
    // The last pair belongs to channel 15: its sustain off comes next to last, its all notes off
    // after it.
    EXPECT_EQ(log[log.size() - 2].bytes, "BF 40 00");
}

TEST(KolSession, StartsNavigatesAndQuitsWithAltXThenY) {
    Scratch dir;
    // The first aX is answered with n and the second with y, so one run covers both staying and
    // leaving.
    const RunResult r = run(kol_spec(dir, "@snap start DOWN DOWN @snap moved aX @snap question n @snap stayed aX y\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ends_with(r.out, CLOSING)) << r.out;

    EXPECT_NE(row(dir, "start", 1).find("K:NONAME  .KOL"), std::string::npos) << row(dir, "start", 1);
    EXPECT_NE(row(dir, "start", 1).find("tempo:"), std::string::npos);
    EXPECT_NE(row(dir, "start", 46).find("VIEW: Global Var fUll"), std::string::npos);
    // The track cursor moved from track 0 (row 5) to track 2 (row 7).
    EXPECT_EQ(attribute(dir, "start", 1, 5), attribute(dir, "moved", 1, 7));
    EXPECT_NE(attribute(dir, "moved", 1, 5), attribute(dir, "moved", 1, 7));
    // The question on the message line; "N" answered it: the program is still there.
    EXPECT_NE(row(dir, "question", 48).find("Do you really want to exit now ?"), std::string::npos)
        << row(dir, "question", 48);
    EXPECT_EQ(row(dir, "stayed", 48).find("Do you really"), std::string::npos);
    // The absence check above would also pass on a dump that was never written; this one proves
    // that the script got beyond the n.
    EXPECT_FALSE(dir.read("stayed.txt").empty());
    expect_notes_off_at_end(read_midi_log(dir / "midi.log"));
}

// The script holds no aX, so the program has to leave by itself once the keys run out, and do so
// with status 0 and the closing text.
TEST(KolSession, EndOfInputWithoutQuitKeysStillEndsCleanly) {
    Scratch dir;
    const RunResult r = run(kol_spec(dir, "DOWN\n"));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(ends_with(r.out, CLOSING)) << r.out;
}

TEST(KolSession, AutostartAndAutoquitPlayTheSongOnceAtItsTempo) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("keys", 1, 60, 3)}));
    // The key script is empty: starting the pass and leaving after it both rest on the options.
    const RunResult r = run(kol_spec(dir, "", {"-s", "-q", "song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(ends_with(r.out, CLOSING)) << r.out;

    const auto log = read_midi_log(dir / "midi.log");
    const auto ons = lines_starting(log, "90 3C 64");
    ASSERT_EQ(ons.size(), 3u) << dir.read("midi.log");
    // Microseconds per beat: 60,000,000 / 239 = 251,046.
    const long long beat_us = 60'000'000LL / 239;
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(ons[static_cast<std::size_t>(b)].beat, b);
        EXPECT_EQ(ons[static_cast<std::size_t>(b)].tick, 0);
    }
    // Neighbouring notes are compared, not absolute times, so the time the program takes to start
    // does not count.
    for (int b = 1; b < 3; ++b)
        EXPECT_NEAR(ons[static_cast<std::size_t>(b)].us - ons[static_cast<std::size_t>(b - 1)].us, beat_us, 10'000);
    // The initial controllers go out just before the pass; the first note of
    // beat 0 follows after the four beats of the play count-down.
    const auto initial = lines_starting(log, "C0 00");
    ASSERT_EQ(initial.size(), 1u);
    // Four beats of 251,046 us come to 1,004,184 us, with 15 ms allowed either way.
    EXPECT_NEAR(ons[0].us - initial[0].us, 4 * beat_us, 15'000);
    const auto offs = lines_starting(log, "80 3C 40");
    ASSERT_EQ(offs.size(), 3u);
    // The last note goes off within its own beat, at tick 96, and not at the start of the next.
    EXPECT_EQ(offs[2].beat, 2);
    EXPECT_EQ(offs[2].tick, 96);
    expect_notes_off_at_end(log);
}

// A song that ends by itself stops the pass a few ticks into a beat, after
// the beat mark went on and before tick 48 would take it off: the time field
// still goes back to its own colour.
TEST(KolSession, APassEndingInsideABeatLeavesNoBeatMark) {
    Scratch dir;
    // The last event at tick 20 of beat 2, the track's end at beat 3.
    TestTrack t{"keys", 1, 3, {{0, 0, 0x90, 60, 100}, {2, 20, 0x80, 60, 64}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {t}));
    const RunResult r = run(kol_spec(dir, "@snap before\n", {"-s", "-q", "song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const int idle = attribute(dir, "before", 22, 1);
    for (int col = 22; col <= 39; ++col) EXPECT_EQ(attribute(dir, "exit", col, 1), idle) << "column " << col;
}

TEST(KolSession, SongsOfTheCommandLineFirstFailingThenLoadedAndAppended) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "Second.kol").string(), 90, {one_note_per_beat("from second", 1, 60, 4)}));
    ASSERT_TRUE(write_song((dir / "third.kol").string(), 200,
                           {one_note_per_beat("from third", 2, 62, 2), one_note_per_beat("also third", 3, 64, 2)}));
    // The three arguments are a song that does not exist, one named without its extension and one
    // named with it. ENTER comes first in the script because the failed load precedes the others.
    RunSpec spec = kol_spec(dir, "ENTER @snap loaded aX y\n", {"missing", "Second", "third.kol"});
    // The song saved under this name is what koldump reads below, so the tracks are checked in the
    // file and not just on the screen.
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    // The name keeps its case; the tempo is the first loaded song's.
    const std::string status = row(dir, "loaded", 1);
    EXPECT_NE(status.find("K:Second"), std::string::npos) << status;
    EXPECT_NE(status.find("tempo:090"), std::string::npos) << status;

    const RunResult dump = run({koldump_path(), {(dir / "saved.kol").string()}, {}, dir.dir().string()});
    EXPECT_EQ(dump.status, 0) << dump.out;
    EXPECT_NE(dump.out.find("tempo 90"), std::string::npos) << dump.out;
    // Track numbers follow the order of the command line: the song loaded first holds track 0, and
    // both tracks of the appended one come after it.
    EXPECT_NE(dump.out.find("track 0 \"from second\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("track 1 \"from third\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("track 2 \"also third\""), std::string::npos) << dump.out;
}

TEST(KolSession, AFailureAfterTheFirstSongNeverWipesIt) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "a.kol").string(), 100, {one_note_per_beat("from a", 1, 60, 2)}));
    ASSERT_TRUE(write_song((dir / "c.kol").string(), 100, {one_note_per_beat("from c", 1, 60, 2)}));
    // The file exists but does not hold a song, so this load fails on the contents and not on a
    // missing name. It stands between two good songs to show that the earlier one survives and the
    // later one is still appended.
    dir.write("bad.kol", "KOLM this is no song");
    RunSpec spec = kol_spec(dir, "ENTER aX y\n", {"a", "bad", "c"});
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    const RunResult dump = run({koldump_path(), {(dir / "saved.kol").string()}, {}, dir.dir().string()});
    EXPECT_NE(dump.out.find("track 0 \"from a\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("track 1 \"from c\""), std::string::npos) << dump.out;
}

TEST(KolSession, InitialTempoKeyThenAPlayPassEndingByItself) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    // The song is written at 120 and the tempo typed over it before the pass. Two beats are
    // enough, as one interval tells the tempo.
    const RunResult r = run(kol_spec(dir, "aT \"200\" ENTER \" \" @idle @snap after aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const auto ons = lines_starting(read_midi_log(dir / "midi.log"), "90 3C 64");
    ASSERT_EQ(ons.size(), 2u) << dir.read("midi.log");
    // 200 gives 300,000 us a beat, while the song's own 120 would give 500,000, far outside the 10
    // ms allowed.
    EXPECT_NEAR(ons[1].us - ons[0].us, 60'000'000LL / 200, 10'000);
    // Idle again after the pass: position back at a beat of the song.
    EXPECT_NE(row(dir, "after", 1).find("tempo:200"), std::string::npos) << row(dir, "after", 1);
}

TEST(KolSession, MutedTrackIsNotHeardAndSoloLeavesOnlyItsTrack) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239,
                           {one_note_per_beat("one", 1, 60, 2), one_note_per_beat("two", 2, 62, 2),
                            one_note_per_beat("three", 3, 64, 2)}));
    // Mute track 0 and play; then end the mute, solo track 2 and play again.
    const RunResult r =
        run(kol_spec(dir, "m \" \" @idle m DOWN DOWN s \" \" @idle aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto log = read_midi_log(dir / "midi.log");
    // Every track has two notes a pass, so over both passes the counts are 0 + 0, 2 + 0 and 2 + 2.
    // Each track has its own channel and key, which keeps the prefixes apart.
    EXPECT_EQ(lines_starting(log, "90 3C").size(), 0u) << "muted in the first pass, solo elsewhere in the second";
    EXPECT_EQ(lines_starting(log, "91 3E").size(), 2u) << "heard in the first pass only";
    EXPECT_EQ(lines_starting(log, "92 40").size(), 4u) << "heard in both passes";
}

TEST(KolSession, SpaceStopsAPassThatWouldRunOn) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 239, {one_note_per_beat("long", 1, 60, 200)}));
    // All 200 beats would take about 50 seconds. Of the 2500 ms before the second SPACE the
    // count-down uses about 1000, leaving time for some six notes, well under the limit of 20.
    const RunResult r = run(kol_spec(dir, "\" \" @wait 2500 \" \" @idle aX y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto ons = lines_starting(read_midi_log(dir / "midi.log"), "90 3C 64");
    EXPECT_GT(ons.size(), 0u);
    EXPECT_LT(ons.size(), 20u) << "the pass ended on the second SPACE";
}

// Ctrl+R in a play pass that cannot record: the error stays on the line
// until the next key, as every error does.
TEST(KolSession, ARefusedDropInStaysReadable) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 40)}));
    RunSpec spec = kol_spec(dir, "\" \" @wait 400 ^R @wait 800 @shot during \" \" aX y\n", {"song"});
    for (auto& e : spec.env)
        if (e.rfind("KOLMPOOL=", 0) == 0) e = "KOLMPOOL=5064";
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(row(dir, "during", 48).find("No memory left for recording"), std::string::npos)
        << row(dir, "during", 48);
}

// Alt+X on a song changed since it was loaded says so before Y quits.
TEST(KolSession, QuittingAChangedSongSaysSo) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 4)}));
    const RunResult r = run(kol_spec(dir, "aX @snap same n m aX @snap changed y\n", {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(row(dir, "same", 48).find("│Do you really want to exit now ?"), std::string::npos) << row(dir, "same", 48);
    EXPECT_NE(row(dir, "changed", 48).find("Song changed and not saved... Do you really want to exit now ?"),
              std::string::npos)
        << row(dir, "changed", 48);
}

// A FIFO or a directory named as a song is refused at once with its reason
// after "Loading error", as is a file that does not read, with where it
// stopped; kol never waits in the open.
TEST(KolSession, ASongThatIsNoFileIsRefusedWithItsReason) {
    Scratch dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.kol").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.kol");
    dir.write("cut.kol", "KOLM\x0d");
    RunSpec spec = kol_spec(dir, "@snap pipe \" \" @snap folder \" \" @snap cut \" \" aX y\n", {"pipe", "folder", "cut"});
    spec.timeout_ms = 10000;
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(row(dir, "pipe", 48).find("Loading error: pipe.kol: Unable to open file: Not a regular file"),
              std::string::npos)
        << row(dir, "pipe", 48);
    EXPECT_NE(row(dir, "folder", 48).find("Loading error: folder.kol: Unable to open file: Is a directory"),
              std::string::npos)
        << row(dir, "folder", 48);
    EXPECT_NE(row(dir, "cut", 48).find("Loading error: cut.kol, byte 4: damaged file head"),
              std::string::npos)
        << row(dir, "cut", 48);
}

TEST(KolSession, AKeyScriptThatCannotBeReadIsAFailure) {
    Scratch dir;
    RunSpec spec = kol_spec(dir, "");
    // Replaced in place, so the variable is not in the environment twice. The name is relative to
    // the scratch directory, where no such file is written.
    for (auto& e : spec.env)
        if (e.rfind("KOLMKEYS=", 0) == 0) e = "KOLMKEYS=missing.txt";
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("kol: "), std::string::npos) << r.out;
    // The closing text would show that the program had come up and left in the normal way.
    EXPECT_EQ(r.out.find("Oooh"), std::string::npos) << "the machine was never brought up";
}

// The bring-up waits on the card's words for a key; with no sound either the
// card counts as absent and says so, waiting again; the error is named again
// last, and a key after that clears it; why the device failed is on stderr.
TEST(KolSession, AMidiDeviceThatDoesNotOpenIsSaidOnceAndTheProgramCarriesOn) {
    Scratch dir;
    RunSpec spec = kol_spec(dir, "@snap wait \" \" @snap nocard \" \" @snap start \" \" @snap later aX y\n");
    for (auto& e : spec.env)
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=raw:" + (dir / "no" / "such" / "device").string();
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(row(dir, "wait", 48).find("Unable to reset SB card..."), std::string::npos) << row(dir, "wait", 48);
    EXPECT_NE(row(dir, "nocard", 48).find("No card detected! Check BLASTER variable or config... Hit any key."),
              std::string::npos)
        << row(dir, "nocard", 48);
    EXPECT_NE(row(dir, "start", 48).find("Unable to reset SB card"), std::string::npos) << row(dir, "start", 48);
    EXPECT_EQ(row(dir, "later", 48).find("Unable to reset SB card"), std::string::npos) << "said once";
    EXPECT_NE(r.out.find("no/such/device"), std::string::npos) << r.out;
}

// A device that was asked for and is missing: the notice waits for a key,
// then the program runs in simulation.
TEST(KolSession, NothingOpeningIsNoticedAndWaitsForAKey) {
    Scratch dir;
    RunSpec spec = kol_spec(dir, "@snap wait \" \" @snap start aX y\n");
    std::vector<std::string> env;
    for (auto& e : spec.env) {
        if (e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=none";
        if (e.rfind("KOLMAUDIO=", 0) == 0) e = "KOLMAUDIO=wav:" + (dir / "no" / "such" / "dir.wav").string();
        if (e.rfind("KOLMOPL=", 0) != 0) env.push_back(e);
    }
    spec.env = env;
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(row(dir, "wait", 48).find("No card detected! Check BLASTER variable or config... Hit any key."),
              std::string::npos)
        << row(dir, "wait", 48);
    EXPECT_EQ(row(dir, "start", 48).find("No card detected"), std::string::npos) << row(dir, "start", 48);
    EXPECT_EQ(char_at(row(dir, "start", 1), 64), U'm') << "the metronome falls back to the speaker";
}

// Simulation chosen on purpose (-x, or both devices "none"): the notice is
// shown, but the first key is the program's: V switches to the Var view.
TEST(KolSession, SimulationChosenOnPurposeShowsTheNoticeWithoutWaiting) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool audio_none;
    };
    const Case cases[] = {{"-x", {"-x"}, false}, {"both none", {}, true}};
    for (const Case& c : cases) {
        Scratch dir(c.audio_none ? "-none" : "-x");
        RunSpec spec = kol_spec(dir, "@snap start V @snap var aX y\n", c.args);
        std::vector<std::string> env;
        for (auto& e : spec.env) {
            if (c.audio_none && e.rfind("KOLMMIDI=", 0) == 0) e = "KOLMMIDI=none";
            if (e.rfind("KOLMOPL=", 0) != 0) env.push_back(e);
        }
        spec.env = env;
        const RunResult r = run(spec);
        ASSERT_FALSE(r.timed_out) << c.what << r.out;
        EXPECT_NE(row(dir, "start", 48).find("No card detected! Check BLASTER variable or config... Hit any key."),
                  std::string::npos)
            << c.what << ": " << row(dir, "start", 48);
        EXPECT_NE(row(dir, "var", 3).find("vol bal key+"), std::string::npos) << c.what << ": the key was the program's";
        EXPECT_EQ(row(dir, "var", 48).find("No card detected"), std::string::npos) << c.what;
    }
}

TEST(KolSession, OptionXTouchesNoDeviceAndTheMetronomeFallsBackToTheSpeaker) {
    Scratch dir;
    const RunResult r = run(kol_spec(dir, "@snap start aX y\n", {"-x"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "midi.log")) << "the MIDI device was opened";
    EXPECT_FALSE(std::filesystem::exists(dir / "opl.log")) << "the FM chip was touched";
    EXPECT_EQ(char_at(row(dir, "start", 1), 64), U'm') << row(dir, "start", 1);

    // The suffix is needed: both directories carry the same process and test name, and without it
    // this constructor would delete the first one while it is still in use.
    Scratch with_card("-card");
    // The same script without -x serves as the control, showing that the m above comes from the
    // option and not from the default settings.
    run(kol_spec(with_card, "@snap start aX y\n"));
    EXPECT_EQ(char_at(row(with_card, "start", 1), 64), U'.') << "metronome off as configured";
}

TEST(KolSession, TempoCellsOfTheSongChangeTheBeatDuringAPass) {
    Scratch dir;
    // The cells at beats 0 and 2 carry the tempos 120 and 239, so the change falls in the middle
    // of a four-beat song.
    TestTrack tempo{"tempo", 0, 4, {{0, 0, 0xF0, 120, 0xFF}, {2, 0, 0xF0, 239, 0xFF}}};
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {tempo, one_note_per_beat("keys", 1, 60, 4)}));
    const RunResult r = run(kol_spec(dir, "", {"-s", "-q", "song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto ons = lines_starting(read_midi_log(dir / "midi.log"), "90 3C 64");
    ASSERT_EQ(ons.size(), 4u) << dir.read("midi.log");
    // One interval is taken on each side of the change: beats 0 to 1 last 500,000 us at 120, beats
    // 2 to 3 last 251,046 us at 239.
    EXPECT_NEAR(ons[1].us - ons[0].us, 500'000, 10'000);
    EXPECT_NEAR(ons[3].us - ons[2].us, 60'000'000LL / 239, 10'000);
}

}  // namespace
}  // namespace kolm_e2e
