// Song names as typed: the default extension and the rescue file beside a song.
#include <gtest/gtest.h>

#include "seq/frame/song_names.h"

namespace seq::frame {
namespace {

TEST(SongNames, DefaultExtensionLooksAtTheLastComponentOnly) {
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {
        {"song", "song.kol"},
        {"Song", "Song.kol"},               // the case stays as typed
        {"song.mid", "song.mid"},
        {"song.", "song."},                 // a dot is an extension, even an empty one
        {"v1.2/song", "v1.2/song.kol"},     // a dot in a directory is none
        {"/music/v1.2/take.KOL", "/music/v1.2/take.KOL"},
        {"./song", "./song.kol"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_song_extension(c.typed), c.opened) << c.typed;
}

TEST(SongNames, LongPathsAreNeverCut) {
    const std::string dir = "/" + std::string(120, 'd') + "/";
    EXPECT_EQ(with_song_extension(dir + "song"), dir + "song.kol");
}

TEST(SongNames, RescueFileSitsBesideTheSong) {
    const struct {
        const char* song;
        const char* rescue;
    } cases[] = {
        {"/m/demo.kol", "/m/demo.rescue.kol"},
        {"/m/NONAME.KOL", "/m/NONAME.rescue.kol"},
        {"/m/take.mid", "/m/take.rescue.kol"},
        {"/m.d/take", "/m.d/take.rescue.kol"},
        {"/m/.hidden", "/m/.hidden.rescue.kol"},
    };
    for (const auto& c : cases) EXPECT_EQ(rescue_name(c.song), c.rescue) << c.song;
}

}  // namespace
}  // namespace seq::frame
