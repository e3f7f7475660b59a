// When a song counts as changed for the rescue file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "seq/frame/rescue.h"
#include "support/temp_dir.h"

namespace seq::frame {
namespace {

TEST(Rescue, ChangedMeansUnlikeBothTheLoadedSongAndItsFile) {
    const kolm_test::TempDir tmp("kol-rescue");
    const auto path = tmp / "song.kol";
    const std::vector<std::uint8_t> loaded{1, 2, 3}, edited{1, 2, 4};
    {
        std::ofstream f(path, std::ios::binary);
        f.write("\x01\x02\x04", 3);  // the edit was saved
    }
    EXPECT_FALSE(song_changed(loaded, loaded, path.string()));
    EXPECT_FALSE(song_changed(edited, loaded, path.string())) << "saved since it was loaded";
    EXPECT_TRUE(song_changed(std::vector<std::uint8_t>{9}, loaded, path.string()));
    EXPECT_TRUE(song_changed(edited, loaded, "/nonexistent/song.kol"));
}

}  // namespace
}  // namespace seq::frame
