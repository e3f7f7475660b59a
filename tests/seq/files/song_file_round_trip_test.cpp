// Writing and reading back the native song file; appending; the loader.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "seq/files/backup.h"
#include "seq/files/song_file_write.h"
#include "song_fixture.h"
#include "support/temp_dir.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

// Exercises the native song file from both sides: songs built in memory are written to bytes and
// read back, and hand-built version-12 images go through the loader. The tests share the fixture's
// song and config, so a load changes the objects that the next assertions read, and the fixture's
// load helper also checks the tracks for soundness. A second fixture adds a temporary directory
// for the cases that need real files: lookup, type recognition, saving and backups. make_rich_song
// needs a fresh song, because it creates tracks in fixed slots.
class RoundTrip : public SongFiles {
protected:
    // A song using every field the file carries.
    void make_rich_song() {
        SongState& st = song->state;
        st.current_tempo = 133;
        st.beats_per_measure = 7;
        st.unzoom = 3;
        for (int b : {0, 17, 400}) st.jokers.add(b);
        // The space after \xB3 matters: a hex escape takes in all hex digits that follow, and the
        // b of "bridge" is one. The text also carries a newline and a byte above 0x7F through the
        // file.
        ASSERT_TRUE(seq::files::set_slot_text(*song, SLOT_NOTES, "Verse\nChorus \xB3 bridge"));
        ASSERT_TRUE(seq::files::set_slot_text(*song, SLOT_SYSEX_LIST, "C:\\SYSEX\\D50.SYX\nbank.cmf\n"));
        std::vector<std::int16_t> keys = {13, 276, -300};
        // A negative key must survive as a 16-bit word: -300 is stored as 0xFED4, which stays
        // distinct from the 0xFFFF that ends a macro.
        config.set_MACRO(2, keys);

        // The one-data-byte events (tempo, 0xC0, 0xD0) have 0xFF as data 2. The comparison after
        // loading covers whole cells, so the reader has to restore that filler as well.
        add_track(0, 4, {{0, 0, 0x90, 60, 100}, {0, 0, 0x90, 64, 90}, {0, 96, 0x80, 60, 0},
                         {1, 0, 0xF0, 200, 0xFF},     // a tempo above 127
                         {1, 5, 0x80, 64, 33}, {1, 6, 0xE0, 0, 64}, {2, 7, 0xC0, 5, 0xFF},
                         {2, 8, 0xD0, 99, 0xFF}, {2, 9, 0xA0, 60, 1}, {3, 10, 0xB0, 64, 127},
                         {3, 11, 0x90, 70, 0}});      // a note-on of velocity 0 stays one
        TrackHeader& a = song->slots[0];
        a.port = PORT_FM;
        a.track_flags = 0x10 | 0x20 | 5;
        // Negative values check that the sign comes back: the delay is a 16-bit word, so -191
        // travels as 0xFF41, while -128 below has to fit one byte as 0x80.
        a.delay = -191;
        a.velocity_transpose = -128;
        a.key_transpose = 127;
        a.loops = 99;
        a.filters = 0xFF;
        a.initial_bank = 16383;
        a.initial_patch = 127;
        a.initial_volume = 0;
        a.initial_balance = 64;
        a.looping_beat = 2;
        // strcpy checks no bounds: the name field needs room for 76 bytes, 75 letters and the
        // terminator. The temporary string lives until the end of the statement, so its c_str() is
        // valid during the copy.
        std::strcpy(a.name, std::string(75, 'x').c_str());
        a.unit_flags = 3;
        a.increment_divisor = 0;

        add_track(5, 300, {{299, 190, 0x9F, 1, 1}, {299, 191, 0x8F, 1, 0}});  // long runs of empty beats
        std::strcpy(song->slots[5].name, "drums");
        // A track without beats or events still counts as a track: the reload expects three, this
        // one included.
        add_track(39, 0, {});
    }
};

TEST_F(RoundTrip, RichSongIsByteStableAndReadsBackTheSame) {
    make_rich_song();
    std::vector<std::uint8_t> first = seq::files::write_song_file(*song, config);

    // The reference stays valid after the move below, since only the pointer changes hands: keep
    // now owns the old song, and make_song can put a new one into the fixture without destroying
    // it.
    Song& old = *song;
    std::unique_ptr<Song> keep = std::move(song);
    make_song(DEFAULT_FREE_BYTES);
    shared::config::ConfigBlock fresh = shared::config::shipped_config();
    // After the swap config holds the shipped defaults and fresh the settings that were saved, so
    // fresh is the expected side in the macro check below. A load fills only empty macros, so the
    // saved ones must be out of the way first.
    std::swap(config, fresh);
    LoadResult r = load(first);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.tracks, 3);
    // Equal bytes alone would not show a field that the writer leaves out, because it would be
    // absent from both images. The field comparisons that follow close that gap.
    EXPECT_EQ(seq::files::write_song_file(*song, config), first);

    EXPECT_EQ(song->state.current_tempo.load(), 133);
    EXPECT_EQ(song->state.beats_per_measure, 7);
    EXPECT_EQ(song->state.unzoom, 3);
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES), seq::files::slot_text(old, SLOT_NOTES));
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_SYSEX_LIST), seq::files::slot_text(old, SLOT_SYSEX_LIST));
    EXPECT_EQ(config.MACRO(2), fresh.MACRO(2));
    for (int s : {0, 5, 39}) {
        const TrackHeader& a = old.slots[s];
        const TrackHeader& b = song->slots[s];
        EXPECT_EQ(cells_of(*song, s), cells_of(old, s)) << "slot " << s;
        // std::tie compares by position, so both lists must name the same fields in the same
        // order. A new header field that the file carries has to be added to both.
        EXPECT_EQ(std::tie(a.port, a.track_flags, a.delay, a.velocity_transpose, a.key_transpose, a.loops,
                           a.filters, a.initial_bank, a.initial_patch, a.initial_volume, a.initial_balance,
                           a.looping_beat, a.beats, a.cells, a.unit_flags, a.increment_divisor),
                  std::tie(b.port, b.track_flags, b.delay, b.velocity_transpose, b.key_transpose, b.loops,
                           b.filters, b.initial_bank, b.initial_patch, b.initial_volume, b.initial_balance,
                           b.looping_beat, b.beats, b.cells, b.unit_flags, b.increment_divisor))
            << "slot " << s;
        EXPECT_EQ(name_of(a), name_of(b));
    }
}

// Consecutive tempo events get no shortened form: the second 0xF0 is written again although the
// cell before it had the same status. The values 200 and 128 show that the tempo byte may use its
// top bit.
TEST_F(RoundTrip, EveryTempoCellCarriesItsStatusByte) {
    add_track(0, 1, {{0, 0, 0xF0, 100, 0xFF}, {0, 1, 0xF0, 200, 0xFF}, {0, 2, 0xF5, 128, 0xFF}});
    std::vector<std::uint8_t> image = seq::files::write_song_file(*song, config);
    // The track's cells: START, BEAT, then three tempo events of three bytes.
    const std::uint8_t want[] = {0xC2, 0xC0, 0, 0xF0, 100, 1, 0xF0, 200, 2, 0xF5, 128, 0xC1};
    // This has to be an ASSERT: with an image shorter than the 12 expected bytes, the subtraction
    // below would step in front of the buffer. The comparison runs from the end because the only
    // track's cells come last.
    ASSERT_GE(image.size(), sizeof want);
    EXPECT_TRUE(std::equal(std::begin(want), std::end(want), image.end() - sizeof want));
}

// With slots 0 and 2 taken, the three records go to 1, 3 and 4 in file order. Their own slot
// numbers, 30 and twice 7, play no part when appending.
TEST_F(RoundTrip, AppendFillsFreeSlotsAndKeepsTheSongSettings) {
    add_track(0, 1, {});
    add_track(2, 1, {});
    ASSERT_TRUE(seq::files::set_slot_text(*song, SLOT_NOTES, "mine"));
    ASSERT_TRUE(seq::files::set_slot_text(*song, SLOT_SYSEX_LIST, "A.SYX\n"));
    song->state.current_tempo = 99;
    song->state.jokers.add(3);
    std::vector<std::int16_t> mine = {1, 2};
    config.set_MACRO(0, mine);

    V12File f;
    f.tempo = 180;
    f.notes = "theirs";
    f.sysex = "B.SYX\n";
    f.jokers = {1, 2};
    f.macros[0] = {9};
    f.macros[1] = {8};
    f.record(30, {0xC2, 0xC0, 0xC1}, 0x10, "one");
    f.record(7, {0xC2, 0xC0, 0xC1}, 0x10, "two");
    f.record(7, {0xC2, 0xC0, 0xC1}, 0x10, "three");
    LoadResult r = load(f.bytes(), true);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.tracks, 3);
    EXPECT_FALSE(r.show_jokers);
    EXPECT_EQ(name_of(song->slots[1]), "one");
    EXPECT_EQ(name_of(song->slots[3]), "two");
    EXPECT_EQ(name_of(song->slots[4]), "three");
    EXPECT_EQ(song->state.current_tempo.load(), 99);
    EXPECT_EQ(song->state.jokers.size(), 1);
    EXPECT_EQ(config.MACRO(0), mine);
    // Macro 1 is empty in the song, yet appending leaves it so; a plain load would have filled it
    // with the file's {8}.
    EXPECT_TRUE(config.MACRO(1).empty());
    // A newline is put between the two notes because "mine" does not end in one. The sysex list
    // already ends in a newline, so its texts join without an extra empty item.
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES), "mine\ntheirs");
    EXPECT_EQ(song->slots[SLOT_NOTES].beats, 1);
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_SYSEX_LIST), "A.SYX\nB.SYX\n");
    // In the sysex slot beats counts the items, here A.SYX and B.SYX, whereas the notes slot stays
    // at 1 although its text now has two lines.
    EXPECT_EQ(song->slots[SLOT_SYSEX_LIST].beats, 2);
}

TEST_F(RoundTrip, LoadFillsOnlyTheEmptyMacros) {
    std::vector<std::int16_t> mine = {1, 2};
    config.set_MACRO(0, mine);
    V12File f;
    f.macros[0] = {9};
    f.macros[1] = {8};
    ASSERT_TRUE(load(f.bytes()).ok());
    EXPECT_EQ(config.MACRO(0), mine);
    EXPECT_EQ(config.MACRO(1), (std::vector<std::int16_t>{8}));
}

TEST_F(RoundTrip, AppendLimits) {
    // No free slot left.
    for (int s = 0; s < TRACK_COUNT; ++s) add_track(s, 0, {});
    // The record is a track of no beats, its end mark following directly on the start mark, and
    // even that needs a free slot.
    V12File one;
    one.record(0, {0xC2, 0xC1});
    EXPECT_EQ(load(one.bytes(), true).status, LoadStatus::loading_error);

    // Notes that would pass the text limit; a sysex list past 1000 items.
    make_song(DEFAULT_FREE_BYTES);
    // Either text fits alone, as this ASSERT shows for 20000 bytes; only the joined 40000 pass the
    // limit. The refused append must leave the old notes whole.
    ASSERT_TRUE(seq::files::set_slot_text(*song, SLOT_NOTES, std::string(20000, 'a')));
    V12File big;
    big.notes = std::string(20000, 'b');
    EXPECT_EQ(load(big.bytes(), true).status, LoadStatus::loading_error);
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES).size(), 20000u);

    make_song(DEFAULT_FREE_BYTES);
    std::string list;
    // The 1200 names take 10890 bytes, well below the 20000 accepted above, so the item limit
    // decides here and not the text limit. Unlike notes that are too long, the surplus is cut and
    // the load succeeds.
    for (int i = 0; i < 1200; ++i) {
        list += 'F';
        list += std::to_string(i);
        list += ".SYX\n";
    }
    V12File many;
    many.sysex = list;
    ASSERT_TRUE(load(many.bytes()).ok());
    EXPECT_EQ(song->slots[SLOT_SYSEX_LIST].beats, 1000);
}

class Loader : public SongFiles {
protected:
    void put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and the next line of a test can read it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Must stay declared before dir: members are initialised in declaration order, and dir is
    // taken from tmp.
    kolm_test::TempDir tmp{"kolm-loader"};
    std::string dir = tmp.str();
};

TEST_F(Loader, OpensAsGivenThenInTheMusicDirectory) {
    V12File f;
    f.record(0, {0xC2, 0xC0, 0xC1});
    put(dir + "/song.kol", f.bytes());
    fs::path old = fs::current_path();
    // From the root directory the bare name is not found as given, which forces the second try
    // under dir. The working directory belongs to the whole process, so it is restored before the
    // assertions.
    fs::current_path("/");
    LoadResult r = seq::files::load_song(dir, "song.kol", false, *song, config);
    fs::current_path(old);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.path, dir + "/song.kol");

    r = seq::files::load_song(dir, dir + "/song.kol", false, *song, config);
    EXPECT_EQ(r.path, dir + "/song.kol");
    // A name with a directory part is not looked for elsewhere.
    r = seq::files::load_song(dir, "sub/song.kol", false, *song, config);
    EXPECT_EQ(r.status, LoadStatus::cannot_open);
    EXPECT_STREQ(seq::files::load_message(r.status), "Unable to open file");
}

TEST_F(Loader, RecognisesTheTypeByTheFirstFourBytes) {
    add_track(0, 1, {});
    // An empty file and one of three bytes are too short for a four-byte type mark; they must give
    // unknown_type like the foreign mark, without a read past the end.
    for (std::vector<std::uint8_t> image : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'K', 'O', 'L'},
                                            std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0, 0}}) {
        put(dir + "/x.kol", image);
        LoadResult r = seq::files::load_song("", dir + "/x.kol", false, *song, config);
        EXPECT_EQ(r.status, LoadStatus::unknown_type);
        EXPECT_STREQ(seq::files::load_message(r.status), "Unknown file type");
        EXPECT_TRUE(song->slots[0].holds_data());  // nothing changed
    }
    // A minimal MIDI file: format 0, one track, 96 ticks to the quarter note, and a four-byte
    // track holding only the end-of-track event. The native version number does not apply to it,
    // hence the -1 below.
    const std::vector<std::uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    put(dir + "/x.mid", midi);
    LoadResult r = seq::files::load_song("", dir + "/x.mid", false, *song, config);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.type, SAVE_SMF0);
    EXPECT_EQ(r.version, -1);
}

TEST_F(Loader, SaveReplacesTheFileAtomicallyAndKeepsABackup) {
    add_track(0, 2, {{1, 0, 0x90, 60, 1}});
    std::string path = dir + "/song.kol";
    // The old content is no valid song, so the backup has to be a plain copy of the bytes.
    put(path, {'o', 'l', 'd'});
    ASSERT_TRUE(seq::files::save_song(path, SAVE_NATIVE, *song, config, true));
    std::vector<std::uint8_t> bak;
    std::ifstream in(dir + "/song.BAK", std::ios::binary);
    bak.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bak, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(seq::files::load_song("", path, false, *song, config).ok());
    EXPECT_EQ(song->slots[0].beats, 2);

    // A save that cannot be written is an error and leaves nothing behind.
    EXPECT_FALSE(seq::files::save_song(dir + "/none/x.kol", SAVE_NATIVE, *song, config, true));
    // The target is an existing directory, which a file cannot replace, so the save must report
    // failure.
    EXPECT_FALSE(seq::files::save_song(dir, SAVE_SMF1, *song, config, false));
}

TEST(Backup, NameReplacesTheExtensionOfTheFilePart) {
    // Only the last dot of the file part counts: a.b.mid keeps "a.b", and the dot in /m.d is no
    // extension. SONG.BAK maps to itself, a case make_backup has to treat as nothing to do.
    struct Case { const char* path; const char* bak; } cases[] = {
        {"SONG.KOL", "SONG.BAK"}, {"/m/song.kol", "/m/song.BAK"}, {"/m.d/song", "/m.d/song.BAK"},
        {"a.b.mid", "a.b.BAK"},   {"SONG.BAK", "SONG.BAK"},       {"noext", "noext.BAK"}};
    for (const Case& c : cases) EXPECT_EQ(seq::files::backup_name(c.path), c.bak) << c.path;
}

TEST_F(Loader, BackupFollowsTheSetting) {
    std::string path = dir + "/S.KOL";
    put(path, {'1'});
    put(dir + "/S.BAK", {'0'});
    shared::config::ConfigBlock off = config;
    off.set_BACKUP(0);
    EXPECT_TRUE(seq::files::make_backup(path, off));
    EXPECT_EQ(fs::file_size(dir + "/S.BAK"), 1u);
    std::ifstream(dir + "/S.BAK").get();
    EXPECT_TRUE(seq::files::make_backup(path, config));
    std::ifstream b(dir + "/S.BAK");
    EXPECT_EQ(b.get(), '1');            // the older backup is replaced
    EXPECT_TRUE(fs::exists(path));       // the file itself stays until it is rewritten
    // The result reports failure, not whether a copy was made: it is also true when the setting is
    // off, when the file is its own backup, and when there is no file yet.
    EXPECT_TRUE(seq::files::make_backup(dir + "/S.BAK", config));  // its own backup: nothing
    EXPECT_TRUE(seq::files::make_backup(dir + "/new.kol", config));  // nothing to keep
}

}  // namespace
}  // namespace files_test
