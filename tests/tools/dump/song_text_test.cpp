#include "tools/dump/song_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "seq/files/track_install.h"
#include "seq/song/song.h"
#include "shared/config/config_defaults.h"

namespace {

using namespace seq::song;

// A song whose one track is full: a beat mark every 8 cells, every kind of
// event between them, beats numbered up to four digits.
std::unique_ptr<Song> full_song() {
    auto song = std::make_unique<Song>();
    EXPECT_TRUE(song->pool.pool_create(DEFAULT_FREE_BYTES) && song->init_slots());
    std::vector<EventCell> cells{make_start_mark()};
    const int statuses[] = {0x80, 0x93, 0xA2, 0xB1, 0xC0, 0xDF, 0xEE};
    for (int beat = 0; cells.size() + 9 < MAX_CELLS; ++beat) {
        cells.push_back(make_beat_mark(beat));
        for (int k = 0; k < 7; ++k) cells.push_back(make_event(k * 27, statuses[k], beat % 128, (beat + k) % 128));
    }
    cells.push_back(make_end_mark());
    EXPECT_TRUE(seq::files::install_track(*song, 3, cells));
    return song;
}

// The listing goes out in pieces of about 16 KB that add up to the whole
// text, each line whole in its piece; a refused piece ends the writing.
TEST(SongText, ALongTrackGoesOutInPiecesOfWholeLines) {
    std::unique_ptr<Song> song = full_song();
    seq::files::LoadResult r;
    r.type = SAVE_SMF1;
    const shared::config::ConfigBlock config = shared::config::shipped_config();
    std::vector<std::string> pieces;
    ASSERT_TRUE(tools::dump::write_text(*song, config, r, "full.mid", [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    ASSERT_GT(pieces.size(), 10u);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), 16384u + 64u);
        EXPECT_EQ(piece.back(), '\n');
        whole += piece;
    }
    EXPECT_EQ(whole, tools::dump::to_text(*song, config, r, "full.mid"));

    const std::regex line(R"(  [ \d]{5}:\d{3}  [0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2}  [a-z ]+)");
    int events = 0, beats = -1;
    std::size_t at = whole.find("\n  ", whole.find("initial bank")) + 1;
    for (std::size_t lf; (lf = whole.find('\n', at)) != std::string::npos; at = lf + 1) {
        std::string text = whole.substr(at, lf - at);
        ASSERT_TRUE(std::regex_match(text, line)) << text;
        beats = std::stoi(text.substr(2, 5));
        ++events;
    }
    const TrackHeader& h = song->slots[3];
    EXPECT_EQ(events, h.cells - 2 - h.beats);
    EXPECT_EQ(beats, h.beats - 1);
    EXPECT_NE(whole.find("   1000:000  80 68 68  note off\n"), std::string::npos);
    EXPECT_NE(whole.find("   1000:162  EE 68 6E  bender\n"), std::string::npos);

    int calls = 0;
    EXPECT_FALSE(tools::dump::write_text(*song, config, r, "full.mid", [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

}  // namespace
