// The shipped demo song equals what its generator builds. Run with
// KOLM_ACCEPT=1 to write data/demo.kol anew after changing the generator.
#include <gtest/gtest.h>

#include <memory>

#include "demo_song.h"
#include "seq/files/song_loader.h"
#include "shared/config/config_image.h"
#include "support/golden_file.h"

namespace kolm_e2e {
namespace {

using namespace seq::song;

// Uses EXPECT because the fatal ASSERT macros work only in functions returning void. A failed
// setup is therefore recorded and the song is still returned.
std::unique_ptr<Song> fresh_song() {
    auto song = std::make_unique<Song>();
    EXPECT_TRUE(song->pool.pool_create(DEFAULT_FREE_BYTES));
    EXPECT_TRUE(song->init_slots());
    return song;
}

TEST(DemoSong, ShippedFileIsWhatTheGeneratorBuilds) {
    auto song = fresh_song();
    ASSERT_TRUE(build_demo_song(*song));
    const auto config = shared::config::config_load();
    const std::string path = KOLM_DATA_DIR "/demo.kol";
    // The configuration goes into the image too, so the bytes depend on what config_load returns
    // as well as on the generator.
    const std::vector<std::uint8_t> image = seq::files::song_image(*song, config, SAVE_NATIVE);
    // Built from iterators, so zero bytes in the image are kept.
    kolm_test::expect_golden(path, std::string(image.begin(), image.end()));
}

// Reads the shipped file rather than the generator's song, so it also covers the loader.
TEST(DemoSong, LoadsWithMidiAndFmTracksATempoChangeAndALoop) {
    auto song = fresh_song();
    auto config = shared::config::config_load();
    const auto r = seq::files::load_song("", KOLM_DATA_DIR "/demo.kol", false, *song, config);
    ASSERT_TRUE(r.ok()) << seq::files::load_message(r.status);
    EXPECT_EQ(song->state.current_tempo.load(), DEMO_TEMPO);
    int midi = 0, fm = 0, tempo_cells = 0;
    for (int t = 0; t < TRACK_COUNT; ++t) {
        const TrackHeader& h = song->slots[t];
        if (!h.holds_data()) continue;
        // Tracks without a fixed channel count for neither side.
        if (h.has_fixed_channel()) (h.port == PORT_FM ? fm : midi)++;
        // The walk stops at the end mark or at a missing list, and markers are passed over before
        // their status is looked at.
        for (const EventCell* c = h.events; c && !c->is_end_mark(); ++c)
            if (!c->is_marker() && c->status_class() == TEMPO_CHANGE) ++tempo_cells;
    }
    EXPECT_GE(midi, 3);
    EXPECT_GE(fm, 3);
    // An exact count, unlike the lower bounds for the tracks above.
    EXPECT_EQ(tempo_cells, 2);
    EXPECT_TRUE(song->slots[3].looping_on());
    // The one-measure pattern has to repeat to fill the song: eight passes of 4 beats make 32.
    EXPECT_EQ(song->song_length(), DEMO_BEATS) << "the looped drum measure lasts the whole song";
}

}  // namespace
}  // namespace kolm_e2e
