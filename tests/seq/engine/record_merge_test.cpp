// A kept take into its track: the window replaced or mixed, the notes held
// into it restarted, the track whole when the take does not fit.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "record_fixture.h"
#include "seq/engine/record_session.h"
#include "seq/song/check.h"
#include "support/take_merge.h"

namespace seq::engine {
namespace {

using testing::Ev;
using testing::events_of;
using testing::fill_track;

class MergeBench : public ::testing::Test {
protected:
    std::unique_ptr<song::Song> owner = testing::make_song();
    song::Song* song = owner.get();
    std::unique_ptr<Recorder> rec = std::make_unique<Recorder>(*song);

    // A pass from `first` (count-down included) recording into `slot` from
    // `start`: the input as the engine hands it over, the stop, the merge
    // over start .. end.
    edit::EditResult record(int slot, int first, int start, int end, bool append, const std::vector<Ev>& input,
                            int stop_beat, int stop_tick) {
        song->build_playlist(first);
        const song::PoolBuffer buffer = song->pool.top_take_up_to_128();
        EXPECT_GT(buffer.count, 0);
        rec->prepare_pass(buffer, take_capacity(song->slots[static_cast<std::size_t>(slot)], buffer.count), slot,
                          start, end, true);
        rec->pass_started(first);
        for (const Ev& e : input)
            rec->record_input(e.beat, e.tick, static_cast<std::uint8_t>(e.status),
                              static_cast<std::uint8_t>(e.data1), static_cast<std::uint8_t>(e.data2));
        rec->close_take(stop_beat, stop_tick);
        const edit::EditResult r = kolm_test::merge_take(*rec, *song, slot, start, end, append);
        const std::string merged = song::dump_track(*song, slot);
        kolm_test::merge_take(*rec, *song, slot, start, end, append);
        EXPECT_EQ(song::dump_track(*song, slot), merged) << "a take is merged once";
        song->pool.top_give(rec->release());
        EXPECT_EQ(song->pool.top(), song->pool.block_count()) << "every top block given back";
        for (int s = 0; s < song::TRACK_COUNT; ++s) {
            EXPECT_EQ(song::check_track(*song, s), "") << "track " << s;
            EXPECT_EQ(testing::orphan_note_ons(*song, s), 0) << "track " << s;
        }
        return r;
    }
};

TEST_F(MergeBench, OverwritingReplacesOnlyTheWindow) {
    fill_track(*song, 0, 16, {{7, 96, 0xB0, 7, 1}, {8, 0, 0xB0, 7, 2}, {11, 191, 0xB0, 7, 3}, {12, 0, 0xB0, 7, 4}});
    // Punch 8..12, the pass stopped after the window: the take is cut at 12.
    auto r = record(0, 8, 8, 12, false,
                    {{8, 10, 0x90, 70, 99}, {9, 0, 0x80, 70, 20}, {12, 5, 0x90, 71, 99}, {13, 0, 0x80, 71, 1}}, 14, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(events_of(*song, 0), "7.96:B0,07,01 8.10:90,46,63 9.0:80,46,14 12.0:B0,07,04");
    EXPECT_EQ(song->slots[0].beats, 16);
}

TEST_F(MergeBench, ANoteHeldFromTheCountDownStartsAtTheRecordStart) {
    // Count-down from 6; nothing before beat 10 is kept but the held note.
    auto r = record(0, 6, 10, 12, false,
                    {{6, 0, 0x90, 50, 70}, {7, 0, 0x80, 50, 70}, {8, 50, 0x90, 60, 90}, {11, 20, 0x80, 60, 33}}, 11,
                    100);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(events_of(*song, 0), "10.0:90,3C,5A 11.20:80,3C,21");
    EXPECT_EQ(song->slots[0].beats, 12);
}

TEST_F(MergeBench, AStopInsideAHeldNoteEndsItAtTheStop) {
    auto r = record(0, 10, 10, 12, false, {{10, 30, 0x90, 60, 90}}, 11, 96);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(events_of(*song, 0), "10.30:90,3C,5A 11.96:80,3C,5A");
}

TEST_F(MergeBench, OverwritingCutsTheOldNotesAtTheWindowsEdges) {
    fill_track(*song, 0, 12, {{7, 0, 0x90, 60, 80}, {9, 100, 0x80, 60, 10}, {9, 0, 0x90, 64, 70}, {11, 0, 0x80, 64, 20}});
    auto r = record(0, 8, 8, 10, false, {{8, 10, 0x90, 72, 99}, {8, 90, 0x80, 72, 0}}, 20, 0);
    EXPECT_TRUE(r.ok());
    // 60 ends where the window begins; 64 sounds again where it ends (with
    // its release velocity, as every note a splice reopens).
    EXPECT_EQ(events_of(*song, 0), "7.0:90,3C,50 7.191:80,3C,0A 8.10:90,48,63 8.90:80,48,00 10.0:90,40,14 11.0:80,40,14");
    EXPECT_EQ(song->slots[0].beats, 12);
}

TEST_F(MergeBench, AppendingKeepsTheOldNotesWhole) {
    fill_track(*song, 0, 12,
               {{7, 0, 0x90, 60, 80}, {8, 50, 0xB0, 1, 5}, {9, 100, 0x80, 60, 10}, {9, 0, 0x90, 64, 70}, {11, 0, 0x80, 64, 20}});
    auto r = record(0, 8, 8, 10, true, {{8, 10, 0x90, 72, 99}, {8, 90, 0x80, 72, 0}}, 20, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(events_of(*song, 0),
              "7.0:90,3C,50 8.10:90,48,63 8.50:B0,01,05 8.90:80,48,00 9.0:90,40,46 9.100:80,3C,0A 11.0:80,40,14");
}

TEST_F(MergeBench, RecordingPastTheEndOfATrackOrIntoAnEmptyOne) {
    fill_track(*song, 0, 2, {{1, 0, 0xB0, 7, 1}});
    EXPECT_TRUE(record(0, 5, 5, 7, false, {{6, 3, 0xB0, 7, 9}}, 6, 100).ok());
    EXPECT_EQ(events_of(*song, 0), "1.0:B0,07,01 6.3:B0,07,09");
    EXPECT_EQ(song->slots[0].beats, 7);

    EXPECT_TRUE(record(1, 0, 0, 1, false, {{0, 3, 0x90, 60, 9}}, 0, 100).ok());
    EXPECT_EQ(events_of(*song, 1), "0.3:90,3C,09 0.100:80,3C,09");
    EXPECT_TRUE(song->slots[1].holds_data());
}

TEST_F(MergeBench, ATakeWithNothingInTheWindowChangesNothing) {
    fill_track(*song, 0, 12, {{9, 0, 0xB0, 7, 1}});
    const std::string before = song::dump_track(*song, 0);
    // The take filled up in the count-down and never reached beat 10.
    EXPECT_TRUE(record(0, 6, 10, 12, false, {}, 8, 0).ok());
    EXPECT_EQ(song::dump_track(*song, 0), before);
}

// A pool of a few blocks: the clipboard, track 0, a filler track, and two
// blocks for the take.
class SmallPool : public MergeBench {
protected:
    void SetUp() override {
        owner = std::make_unique<song::Song>();
        song = owner.get();
        rec = std::make_unique<Recorder>(*song);
        ASSERT_TRUE(song->pool.pool_create(song::POOL_RESERVED_BYTES + 12 * song::POOL_BYTES_PER_BLOCK));
        ASSERT_TRUE(song->init_slots());
        fill_track(*song, 0, 16, {{8, 0, 0x90, 60, 80}, {9, 0, 0x80, 60, 10}});
        ASSERT_TRUE(song->create_track(8 * song::BLOCK_CELLS - 2, 1));
        ASSERT_EQ(song->pool.free_blocks(), 2);
    }
    // 200 controller cells at beat 8: the take keeps both blocks.
    std::vector<Ev> busy_take() {
        std::vector<Ev> v;
        for (int i = 0; i < 190; ++i) v.push_back({8, i, 0xB0, 1, i % 128});
        return v;
    }
};

TEST_F(SmallPool, ATakeThatDoesNotFitLeavesTheTrackAsItWas) {
    const std::string before = song::dump_track(*song, 0);
    auto r = record(0, 8, 8, 10, false, busy_take(), 9, 100);
    EXPECT_EQ(r.error, edit::Error::no_memory_track);
    EXPECT_EQ(song::dump_track(*song, 0), before);
}

TEST_F(SmallPool, AnAppendWithoutRoomForTheMixLeavesTheTrackAsItWas) {
    const std::string before = song::dump_track(*song, 0);
    auto r = record(0, 8, 8, 10, true, busy_take(), 9, 100);
    EXPECT_EQ(r.error, edit::Error::impossible_to_append);
    EXPECT_EQ(song::dump_track(*song, 0), before);
}

TEST_F(SmallPool, ASmallTakeFitsOnceTheBufferIsShrunk) {
    auto r = record(0, 8, 8, 10, false, {{8, 10, 0xB0, 7, 9}}, 9, 100);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(events_of(*song, 0), "8.10:B0,07,09");
}

}  // namespace
}  // namespace seq::engine
