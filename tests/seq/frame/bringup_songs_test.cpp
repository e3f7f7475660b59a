// The songs of the command line: which replaces, which appends, what a
// failure does, and what the first song brings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "seq/files/song_loader.h"
#include "seq/frame/bring_up_songs.h"
#include "shared/config/config_image.h"
#include "support/temp_dir.h"

namespace seq::frame {
namespace {

namespace fs = std::filesystem;
using namespace seq::song;

// Saves small songs to a temporary directory, feeds a list of typed names to the command line
// loader, and checks which tracks, tempo and file name the song ends up with. Both the songs to be
// saved and the one loaded into start here, with a pool created first and the slots set up in it.
// The loader gets names and reports failures through callbacks, so the fixture can queue the one
// and collect the other.
std::unique_ptr<Song> fresh_song() {
    auto song = std::make_unique<Song>();
    EXPECT_TRUE(song->pool.pool_create(DEFAULT_FREE_BYTES));
    EXPECT_TRUE(song->init_slots());
    return song;
}

class CommandLineSongsTest : public ::testing::Test {
protected:

    // A song of one track per name, at `tempo`.
    void write(const std::string& file, int tempo, std::initializer_list<const char*> tracks) {
        // This local song hides the fixture's member of the same name, so writing a file leaves
        // the song under test alone.
        auto song = fresh_song();
        song->state.current_tempo = tempo;
        int slot = 0;
        for (const char* name : tracks) {
            // A failed assertion leaves only this helper, before the file is saved; the calling
            // test goes on.
            ASSERT_TRUE(song->create_track(2, slot));
            std::strncpy(song->slots[slot].name, name, NAME_SIZE - 1);
            ++slot;
        }
        ASSERT_TRUE(files::save_song((dir / file).string(), SAVE_NATIVE, *song, config, false));
    }

    CommandLineSongs load(std::deque<std::string> args) {
        // Gives out the names front first, then nullopt once the queue is empty. Capturing args by
        // reference works because it lives until load returns.
        auto next = [&args]() -> std::optional<std::string> {
            if (args.empty()) return std::nullopt;
            std::string a = args.front();
            args.pop_front();
            return a;
        };
        SongLoadReport report;
        report.failed = [this](const files::LoadResult& r) { failures.push_back(r.status); };
        return load_command_line_songs(next, dir.string(), *song, config, report);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Goes by slot number and skips slots without data, so the result shows the order of the
        // tracks but not gaps between them.
        for (int t = 0; t < TRACK_COUNT; ++t)
            if (song->slots[t].holds_data()) out.emplace_back(song->slots[t].name);
        return out;
    }

    kolm_test::TempDir tmp = kolm_test::TempDir::for_test("kol-bringup");
    // Built from tmp, so it has to stay declared after it.
    fs::path dir = tmp.path();
    shared::config::ConfigBlock config = shared::config::config_load();
    std::unique_ptr<Song> song = fresh_song();
    std::vector<files::LoadStatus> failures;
};

TEST_F(CommandLineSongsTest, FirstReplacesLaterOnesAppend) {
    write("a.kol", 90, {"a1"});
    write("b.kol", 150, {"b1", "b2"});
    write("c.kol", 60, {"c1"});
    const auto done = load({"a", "b", "c"});
    EXPECT_EQ(done.loaded, 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"a1", "b1", "b2", "c1"}));
    EXPECT_EQ(song->state.current_tempo.load(), 90) << "the first song's tempo";
    EXPECT_EQ(song->state.initial_tempo, 90);
    EXPECT_EQ(song->state.file_name, (dir / "a.kol").string()) << "found in the music directory";
}

TEST_F(CommandLineSongsTest, AFailingFirstMakesTheNextOneFirst) {
    write("b.kol", 150, {"b1"});
    write("c.kol", 60, {"c1"});
    const auto done = load({"missing", "b", "c"});
    EXPECT_EQ(done.failed, 1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], files::LoadStatus::cannot_open);
    EXPECT_EQ(names(), (std::vector<std::string>{"b1", "c1"}));
    EXPECT_EQ(song->state.current_tempo.load(), 150);
}

TEST_F(CommandLineSongsTest, AFailureAfterALoadAppendsNothingAndWipesNothing) {
    write("a.kol", 90, {"a1"});
    write("c.kol", 60, {"c1"});
    // Unlike a missing name, this file can be opened; the load fails on its content, at a time
    // when a's track is already in the song.
    std::ofstream(dir / "bad.kol") << "KOLM broken";
    const auto done = load({"a", "bad", "c"});
    EXPECT_EQ(done.loaded, 2);
    EXPECT_EQ(done.failed, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"a1", "c1"}));
    EXPECT_EQ(song->state.current_tempo.load(), 90) << "c was appended, not taken as a first song";
}

TEST_F(CommandLineSongsTest, TempoOfTheFirstSongIsClamped) {
    // Tempos are held between 6 and 239: a stored 250 comes out as 239, a stored 3 as 6, and 120
    // passes unchanged.
    for (const auto& [stored, expected] : {std::pair{250, 239}, std::pair{3, 6}, std::pair{120, 120}}) {
        write("t.kol", stored, {"t"});
        // Each round needs a new song, or the tempo and tracks of the round before would still be
        // in it.
        song = fresh_song();
        load({"t"});
        EXPECT_EQ(song->state.current_tempo.load(), expected) << "stored " << stored;
        EXPECT_EQ(song->state.initial_tempo, expected) << "stored " << stored;
    }
}

TEST_F(CommandLineSongsTest, NameKeepsItsCaseAndPath) {
    write("Mixed Case.kol", 100, {"m"});
    // A full path without extension: the loader may add .kol, but must not change the case or put
    // the music directory in front.
    const std::string typed = (dir / "Mixed Case").string();
    load({typed});
    EXPECT_EQ(song->state.file_name, typed + ".kol");
}

}  // namespace
}  // namespace seq::frame
