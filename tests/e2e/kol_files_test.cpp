// kol's File menu and File view from the keyboard: songs saved in the three
// formats and read back, backups, delete and rename, the browser's listing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kol_run.h"
#include "test_songs.h"

namespace kolm_e2e {
namespace {

namespace fs = std::filesystem;

// A complete NAME=value environment entry. The directory listing test expects 06/05/24 and 07:08
// for files it has just created, so this string and those expectations have to change together.
constexpr const char* NOW = "KOLMNOW=2024-05-06 07:08";

// Adds a fixed clock and a fixed time zone to the common spec, so the dates and times on screen do
// not depend on the day or the machine of the run.
RunSpec files_spec(const Scratch& dir, const std::string& keys, std::vector<std::string> args = {}) {
    RunSpec spec = kol_spec(dir, keys, std::move(args));
    spec.env.push_back(NOW);
    spec.env.push_back("TZ=UTC");
    return spec;
}

// Rows count from zero: row 48 holds kol's message and row 1 the format letter and file name. A
// missing or short snapshot gives an empty string, so the caller's expectation fails with its text
// instead of reading past the end. A negative n is not caught.
std::string row(const Scratch& dir, const std::string& dump, int n) {
    const auto lines = lines_of(dir.read(dump + ".txt"));
    return n < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n)] : std::string();
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Runs koldump inside the scratch directory. The exit status is left to the caller, which has to
// look at it before trusting the text in out.
RunResult koldump_json(const Scratch& dir, const std::string& file) {
    return run({koldump_path(), {"--json", (dir / file).string()}, {}, dir.dir().string()});
}

TEST(KolFiles, SavedInEveryFormatAndLoadedBack) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 132, {one_note_per_beat("keys", 1, 60, 4),
                                                               one_note_per_beat("bass", 2, 36, 6)}));
    // Read before kol runs, because the first save in the script writes over song.kol. Afterwards
    // this copy is what the backup is measured against.
    const std::string original = dir.read("song.kol");
    // Native over the song itself (a backup first), a MIDI file of format 1
    // beside it, one of format 0 under a typed name; then the memory is
    // cleared and the format-1 file loaded.
    const std::string keys =
        "\"F\" \"s\" \"k\" ENTER @idle @snap native "
        "\"F\" \"s\" \"m\" @snap proposed ENTER @idle "
        "\"F\" \"s\" \"0\" 25 \"zero\" ENTER @idle @snap zero "
        "\"F\" \"c\" \"y\" @idle @snap cleared "
        "\"F\" \"l\" \"song.mid\" ENTER @idle @snap loaded aX y\n";
    RunSpec spec = files_spec(dir, keys, {"song"});
    // The song in memory at the end comes from song.mid, so saved.kol shows what survived the trip
    // through the MIDI format, apart from the song.kol saved earlier in the script.
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_EQ(r.status, 0) << r.out;

    EXPECT_TRUE(has(row(dir, "native", 48), "File saved")) << row(dir, "native", 48);
    // The backup must match byte for byte, so it has to be the old file itself and not the song
    // written out again.
    EXPECT_EQ(dir.read("song.BAK"), original);
    // The proposed path is the song's, made a MIDI file's (the field shows its start).
    EXPECT_TRUE(has(row(dir, "proposed", 48), "Save M-file\u2192" + dir.dir().string().substr(0, 40)))
        << row(dir, "proposed", 48);
    EXPECT_TRUE(fs::exists(dir / "song.mid"));
    // The letter before the colon tells the format: m for MIDI format 0, M for format 1 and K for
    // native. The name is padded to eight characters, so "zero" is followed by four spaces.
    EXPECT_TRUE(has(row(dir, "zero", 1), "m:zero    .mid")) << row(dir, "zero", 1);
    EXPECT_TRUE(has(row(dir, "cleared", 48), "Memory cleared"));
    // Clearing keeps the save format.
    EXPECT_TRUE(has(row(dir, "cleared", 1), "m:NONAME  .KOL")) << row(dir, "cleared", 1);
    // Two tracks come back because format 1 keeps them apart; the check is made on this file and
    // not on zero.mid, where format 0 puts the events into one track.
    EXPECT_TRUE(has(row(dir, "loaded", 48), "2 midi track(s) loaded")) << row(dir, "loaded", 48);
    EXPECT_TRUE(has(row(dir, "loaded", 1), "M:song    .mid")) << row(dir, "loaded", 1);

    // The native file saved holds what the original held, the MIDI files read
    // cleanly in midicsv with their formats, and the song loaded back from
    // format 1 has both tracks' notes.
    const RunResult before = run({koldump_path(), {"--json", (dir / "song.BAK").string()}, {}, dir.dir().string()});
    const RunResult after = koldump_json(dir, "song.kol");
    ASSERT_EQ(after.status, 0) << after.out;
    // The comparison starts at the tempo key, so whatever the dump prints ahead of it may differ
    // between the two files. From there on tempo and tracks must agree exactly.
    EXPECT_EQ(after.out.substr(after.out.find("\"tempo\"")), before.out.substr(before.out.find("\"tempo\"")));
    for (const auto& [file, format] : {std::pair{"song.mid", "1"}, std::pair{"zero.mid", "0"}}) {
        // midicsv is an independent reader, so an error that kol made alike in writing and reading
        // would still show here. The path is absolute, so the program must be installed there.
        const RunResult csv = run({"/usr/bin/midicsv", {(dir / file).string()}, {}, dir.dir().string()});
        ASSERT_EQ(csv.status, 0) << file << csv.out;
        EXPECT_TRUE(has(lines_of(csv.out).at(0), std::string("Header, ") + format + ",")) << csv.out;
        // midicsv counts channels from 0: the keys track on channel 1 appears as 0 and the bass on
        // channel 2 as 1.
        EXPECT_TRUE(has(csv.out, "Note_on_c, 0, 60, 100")) << csv.out;
        EXPECT_TRUE(has(csv.out, "Note_on_c, 1, 36, 100")) << csv.out;
    }
    const RunResult loaded = koldump_json(dir, "saved.kol");
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    // A cell reads tick, status, note, velocity. 144 is 0x90, a note-on for channel 1, and the 145
    // below is the same for channel 2.
    EXPECT_TRUE(has(loaded.out, "[0,144,60,100]")) << loaded.out;
    EXPECT_TRUE(has(loaded.out, "[0,145,36,100]")) << loaded.out;
}

TEST(KolFiles, ATakeRecordedInKolIsSavedLoadedBackAndExported) {
    Scratch dir;
    // Record a note into the empty song, keep it, save it, clear the memory,
    // load the file and export it as a MIDI file.
    const std::string keys =
        "^R \" \" @wait 2500 @midi 90 3C 64 @wait 300 @midi 80 3C 40 @wait 600 \" \" @snap keep \" \" @idle "
        "\"F\" \"s\" \"k\" 25 \"take\" ENTER @idle @snap saved \"F\" \"c\" \"y\" @idle "
        "\"F\" \"l\" \"take\" ENTER @idle @snap loaded \"F\" \"s\" \"m\" ENTER @idle @snap exported aX y\n";
    // No song is named, so kol starts empty. The script waits 2500 ms before the note-on to get
    // past the count-down, and 300 ms later sends the note-off; a shorter first wait could put the
    // note ahead of the recording.
    const RunResult r = run(files_spec(dir, keys));
    ASSERT_FALSE(r.timed_out) << r.out;
    // Snapped before the second Space of the pair, the one that answers the question, so the
    // prompt is still on screen.
    EXPECT_TRUE(has(row(dir, "keep", 48), "Keep recorded track ?")) << row(dir, "keep", 48);
    EXPECT_TRUE(has(row(dir, "saved", 48), "File saved")) << row(dir, "saved", 48);
    EXPECT_TRUE(has(row(dir, "loaded", 48), "1 kolm track(s) loaded")) << row(dir, "loaded", 48);
    EXPECT_TRUE(has(row(dir, "exported", 48), "File saved")) << row(dir, "exported", 48);
    const RunResult song = koldump_json(dir, "take.kol");
    ASSERT_EQ(song.status, 0) << song.out;
    // The pattern leaves out the tick, since the note is played in real time and lands a little
    // differently on every run. The bytes sent, 90 3C 64 in hex, are 144, 60 and 100 here.
    EXPECT_TRUE(has(song.out, ",144,60,100]")) << song.out;
    const RunResult csv = run({"/usr/bin/midicsv", {(dir / "take.mid").string()}, {}, dir.dir().string()});
    ASSERT_EQ(csv.status, 0) << csv.out;
    EXPECT_TRUE(has(csv.out, "Note_on_c, 0, 60, 100")) << csv.out;
}

TEST(KolFiles, AppendAddsTheTracksAndAnUnknownFileLeavesTheSongButTakesItsName) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "one.kol").string(), 120, {one_note_per_beat("first", 1, 60, 2)}));
    ASSERT_TRUE(write_song((dir / "two.kol").string(), 90, {one_note_per_beat("second", 2, 62, 3),
                                                            one_note_per_beat("third", 3, 64, 3)}));
    dir.write("notes.txt", "just text");
    const std::string keys = "\"F\" \"a\" \"two\" ENTER @idle @snap appended "
                             "\"F\" \"l\" \"notes.txt\" ENTER @idle @snap unknown aX y\n";
    RunSpec spec = files_spec(dir, keys, {"one"});
    // The last song is written under a name of its own, so the tracks can be checked although
    // kol's current name has become notes.txt by then.
    spec.env.push_back("KOLMSAVE=saved.kol");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "appended", 48), "2 kolm track(s) loaded")) << row(dir, "appended", 48);
    // Appending keeps the name of the first song, while the failed load further down does change
    // it.
    EXPECT_TRUE(has(row(dir, "appended", 1), "K:one     .kol")) << row(dir, "appended", 1);
    EXPECT_TRUE(has(row(dir, "unknown", 48), "Unknown file type")) << row(dir, "unknown", 48);
    EXPECT_TRUE(has(row(dir, "unknown", 1), ":notes   .txt")) << row(dir, "unknown", 1);
    const RunResult saved = koldump_json(dir, "saved.kol");
    ASSERT_EQ(saved.status, 0) << saved.out;
    // All three names must be there: "first" shows that append did not replace the song, and the
    // other two that the unknown file did not clear it.
    for (const char* name : {"first", "second", "third"}) EXPECT_TRUE(has(saved.out, name)) << saved.out;
}

TEST(KolFiles, RenameNeverReplacesAFileAndDeleteRemovesOne) {
    Scratch dir;
    // The two files hold different words, so the content found under a name later tells which file
    // it was. They need not be songs, as renaming and deleting do not load them.
    dir.write("a.kol", "first");
    dir.write("b.kol", "second");
    const std::string keys =
        "\"F\" \"r\" \"a\" ENTER @idle 25 \"b\" ENTER @idle @snap refused "
        "\"F\" \"r\" \"a\" ENTER @idle 25 \"c\" ENTER @idle @snap renamed "
        "\"F\" \"d\" \"b.kol\" ENTER @idle @snap deleted "
        "\"F\" \"d\" \"gone.kol\" ENTER @idle ESC ESC @idle @snap not_there aX y\n";
    const RunResult r = run(files_spec(dir, keys));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "refused", 48), "Renaming error")) << row(dir, "refused", 48);
    EXPECT_TRUE(has(row(dir, "renamed", 48), "File renamed")) << row(dir, "renamed", 48);
    EXPECT_TRUE(has(row(dir, "deleted", 48), "File deleted")) << row(dir, "deleted", 48);
    // "c" was typed without an extension and became c.kol. Its content is that of a.kol, which
    // also shows that the refused rename left a.kol in place for the second try.
    EXPECT_EQ(dir.read("c.kol"), "first");
    EXPECT_FALSE(fs::exists(dir / "a.kol"));
    EXPECT_FALSE(fs::exists(dir / "b.kol"));
}

// A disk that takes no more: kol runs under a file-size limit (its signal
// ignored, so writes fail as on a full disk) that the song's file passes.
TEST(KolFiles, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    Scratch dir;
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120,
                           {one_note_per_beat("a", 1, 60, 5000), one_note_per_beat("b", 2, 62, 5000),
                            one_note_per_beat("c", 3, 64, 5000)}));
    const std::string original = dir.read("song.kol");
    // Guards the premise of the test. The shell's limit is 128 blocks of 512 bytes, 65536 bytes in
    // all, so a song above 70000 bytes cannot be written whole. With a smaller song the save would
    // succeed and nothing would be tested.
    ASSERT_GT(original.size(), 70000u);
    RunSpec spec = files_spec(dir, "\"F\" \"s\" \"k\" ENTER @idle @snap failed "
                                   "\"F\" \"s\" \"m\" 25 \"new.mid\" ENTER @idle @snap failed_new aX y\n");
    // The shell sets the limit and ignores the signal, then exec turns it into kol, which inherits
    // both. The program path becomes $0, so it must be copied into the arguments before the next
    // line replaces it. The limit covers kol's process and not the test's own writes.
    spec.args = {"-c", "trap '' XFSZ; ulimit -f 128; exec \"$0\" song", spec.program};
    spec.program = "/bin/sh";
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "failed", 48), "Saving error")) << row(dir, "failed", 48);
    EXPECT_TRUE(has(row(dir, "failed_new", 48), "Saving error")) << row(dir, "failed_new", 48);
    // The failed save must leave the old song whole, byte for byte, not cut off at the limit.
    EXPECT_EQ(dir.read("song.kol"), original);
    EXPECT_FALSE(fs::exists(dir / "new.mid"));
    // Looks for leftovers of the failed saves: no name in the directory may contain .tmp.
    for (const auto& e : fs::directory_iterator(dir.dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(KolFiles, TheFileViewListsSortsSearchesAndScrolls) {
    Scratch dir;
    fs::create_directories(dir / "songs" / "Demos");
    // Sixty takes make the list longer than its rows 6 to 44, so End has to scroll. The two-digit
    // numbers make the order by name the order by number.
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "take%02d.kol", i);
        std::ofstream(dir / "songs" / name) << "x";
    }
    std::ofstream(dir / "songs" / "rock.kol") << "x";
    std::ofstream(dir / "songs" / "rose.kol") << "x";
    std::ofstream(dir / "songs" / "a_song_with_a_rather_long_name.mid") << "x";
    // This hidden file and the text file after it are there to be left out of the listing.
    std::ofstream(dir / "songs" / ".hidden.kol") << "x";
    std::ofstream(dir / "songs" / "notes.txt") << "x";
    RunSpec spec = files_spec(dir,
                              "\"F\" \"l\" ENTER @idle @snap listed \"ro\" @snap searched \" \" @snap next "
                              "END @snap scrolled 25 \"D\" ENTER @idle @snap entered ESC ESC @idle aX y\n");
    // A relative path, resolved against kol's working directory; the header is expected to show it
    // in absolute form, cut to the width of its field.
    spec.env.push_back("MUSICDIR=songs");
    const RunResult r = run(spec);
    ASSERT_FALSE(r.timed_out) << r.out;
    const auto listed = lines_of(dir.read("listed.txt"));
    ASSERT_GT(listed.size(), 48u);
    EXPECT_TRUE(has(listed[3], "file:MUSICFILES")) << listed[3];
    EXPECT_TRUE(has(listed[3], "dir:" + (dir / "songs").string().substr(0, 31))) << listed[3];
    EXPECT_TRUE(has(listed[6], "..          ")) << listed[6];
    EXPECT_TRUE(has(listed[7], "Demos       │   dir│06/05/24│07:08")) << listed[7];
    EXPECT_TRUE(has(listed[8], "rock    .kol│     1│06/05/24│07:08")) << listed[8];
    EXPECT_TRUE(has(listed[9], "rose    .kol")) << listed[9];
    EXPECT_TRUE(has(listed[10], "take00  .kol")) << listed[10];
    const std::string everything = dir.read("listed.txt");
    EXPECT_FALSE(has(everything, "hidden")) << everything;
    EXPECT_FALSE(has(everything, "notes")) << everything;
    // The bar (A_PARAMHI) starts on the first file; "ro" finds rock, Space the next match.
    auto bar_row = [&](const std::string& dump) {
        // Compares characters 2 and 3 of each attribute line with those of row 5, just above the
        // list. The first list row that differs is taken as the bar, and -1 means none was found.
        const auto attrs = lines_of(dir.read(dump + ".attr"));
        for (int r = 6; r <= 44 && r < static_cast<int>(attrs.size()); ++r)
            if (attrs[static_cast<std::size_t>(r)].substr(2, 2) != attrs[5].substr(2, 2)) return r;
        return -1;
    };
    EXPECT_EQ(bar_row("listed"), 8);
    EXPECT_EQ(bar_row("searched"), 8);
    EXPECT_EQ(bar_row("next"), 9);
    // End goes to the last entry: the listing has scrolled by tens to show it.
    const auto scrolled = lines_of(dir.read("scrolled.txt"));
    // Entries in order are "..", Demos, rock, rose, take00 to take59 and the .mid file, 65 in all.
    // Scrolled by 30, row 6 shows entry 30 counted from 0, which is take26, and the last, entry
    // 64, falls on row 40. A scroll of 20 would reach only entry 58.
    EXPECT_TRUE(has(scrolled[6], "take26  .kol")) << scrolled[6];
    // A name over eight characters is shown as its first seven and an arrow. The .mid file comes
    // after all the .kol files although its name sorts first.
    EXPECT_TRUE(has(scrolled[40], "a_song_\u2192.mid│     1│")) << scrolled[40];
    EXPECT_EQ(bar_row("scrolled"), 40);
    // "D" (a capital) searches the directories; Enter lists that one.
    const auto entered = lines_of(dir.read("entered.txt"));
    EXPECT_TRUE(has(entered[6], "..  ")) << entered[6];
    EXPECT_FALSE(has(dir.read("entered.txt"), "take")) << dir.read("entered.txt");
}

TEST(KolFiles, ANameLongerThanTheScreenIsKeptWhole) {
    Scratch dir;
    const std::string deep = "a_directory_with_a_name_long_enough/and_another_one_below_it/and_a_third";
    fs::create_directories(dir / deep);
    ASSERT_TRUE(write_song((dir / "song.kol").string(), 120, {one_note_per_beat("keys", 1, 60, 2)}));
    // Below the scratch directory alone this path has 115 characters, and it is typed into the
    // field in full.
    const std::string target = (dir / deep / "a_song_saved_far_away_with_a_long_name.kol").string();
    const RunResult r = run(files_spec(dir, "\"F\" \"s\" \"k\" 25 \"" + target + "\" ENTER @idle @snap far aX y\n",
                                       {"song"}));
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_TRUE(has(row(dir, "far", 48), "File saved")) << row(dir, "far", 48);
    // The screen shows a shortened name, so the file on disk is the proof that the whole path was
    // used. The row check below takes either eight plain characters or seven and a marker.
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(has(row(dir, "far", 1), "K:a_song_\x1A.kol") || has(row(dir, "far", 1), "K:a_song_s.kol"))
        << row(dir, "far", 1);
}

}  // namespace
}  // namespace kolm_e2e
