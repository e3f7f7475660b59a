// Public MIDI test files, many broken on purpose: each loads or fails with
// its message, and whatever it leaves in memory is sound. What loads is
// written as a MIDI file again and read back with the same notes.
#include <algorithm>
#include <filesystem>

#include "seq/files/midi_file_write.h"
#include "song_fixture.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

int note_ons(const Song& song) {
    int n = 0;
    for (int s = 0; s < TRACK_COUNT; ++s)
        if (song.slots[s].holds_data())
            for (const Ev& e : events_of(song, s)) n += (e.status & 0xF0) == 0x90;
    return n;
}

class Corpus : public SongFiles {};

TEST_F(Corpus, EveryFileLoadsOrFailsCleanly) {
    fs::path dir = fs::path(KOLM_TEST_DATA) / "smf-corpus";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mid") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int loaded = 0;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        make_song(DEFAULT_FREE_BYTES);
        LoadResult r = seq::files::load_song("", f.string(), false, *song, config);
        check_all();
        ASSERT_NE(r.status, LoadStatus::cannot_open);
        if (r.status == LoadStatus::unknown_type) {
            EXPECT_LT(fs::file_size(f), 1000u) << "only the empty and the text file are not MIDI files";
            continue;
        }
        EXPECT_EQ(r.tracks, tracks_holding_data());
        if (!r.ok()) continue;
        ++loaded;
        int notes = note_ons(*song);
        std::vector<std::uint8_t> again = seq::files::write_midi_file(*song, 1);
        int tracks = tracks_holding_data();
        make_song(DEFAULT_FREE_BYTES);
        ASSERT_TRUE(load(again).ok());
        EXPECT_EQ(tracks_holding_data(), tracks);
        EXPECT_EQ(note_ons(*song), notes);
    }
    EXPECT_GT(loaded, 40);
}

// The same files appended one after the other into one song until it is
// full: appending never breaks what is already there.
TEST_F(Corpus, AppendingEveryFileKeepsTheSongSound) {
    fs::path dir = fs::path(KOLM_TEST_DATA) / "smf-corpus";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mid") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        seq::files::load_song("", f.string(), true, *song, config);
        check_all();
    }
    EXPECT_EQ(tracks_holding_data(), TRACK_COUNT);
}

}  // namespace
}  // namespace files_test
