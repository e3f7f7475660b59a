// Damaged and hostile song files: each becomes a loading error or a safe
// reading, never a crash, a broken track or blocks without an owner.
#include "song_fixture.h"

namespace files_test {
namespace {

class Damage : public SongFiles {
protected:
    // A song in memory that a failed load must not disturb.
    void keep_song() {
        add_track(0, 2, {{0, 0, 0x90, 60, 100}, {1, 0, 0x80, 60, 0}});
        song->state.current_tempo = 90;
    }
};

TEST_F(Damage, UnknownVersionOrBadHeadFailsBeforeTheSongIsTouched) {
    for (std::vector<std::uint8_t> image : {
             std::vector<std::uint8_t>{'K', 'O', 'L', 'M', 13, 0, 120, 0},         // version 13
             std::vector<std::uint8_t>{'K', 'O', 'L', 'M', 0xFF, 0xFF},            // version -1
             std::vector<std::uint8_t>{'K', 'O', 'L', 'M', 12, 0, 0xFF, 0xFF},     // tempo -1
             std::vector<std::uint8_t>{'K', 'O', 'L', 'M', 12, 0, 120, 0, 4},      // cut inside a word
             std::vector<std::uint8_t>{'K', 'O', 'L', 'M'},                        // no version
         }) {
        make_song(DEFAULT_FREE_BYTES);
        keep_song();
        const LoadResult r = load(image);
        EXPECT_EQ(r.status, LoadStatus::loading_error);
        EXPECT_EQ(r.error_reason, "damaged file head");
        EXPECT_TRUE(song->slots[0].holds_data());
        EXPECT_EQ(song->state.current_tempo.load(), 90);
    }
}

TEST_F(Damage, HeadValuesAreBroughtIntoRange) {
    struct Case { int tempo, bpm, unzoom, want_tempo, want_bpm, want_unzoom; } cases[] = {
        {0, 0, 0, 6, 1, 1}, {1000, 1000, 500, 239, 48, 48}, {120, 4, 4, 120, 4, 4}};
    for (const Case& c : cases) {
        V12File f;
        f.tempo = c.tempo;
        f.beats_per_measure = c.bpm;
        f.unzoom = c.unzoom;
        ASSERT_TRUE(load(f.bytes()).ok());
        EXPECT_EQ(song->state.current_tempo.load(), c.want_tempo);
        EXPECT_EQ(song->state.beats_per_measure, c.want_bpm);
        EXPECT_EQ(song->state.unzoom, c.want_unzoom);
    }
}

TEST_F(Damage, TextBlocks) {
    auto file = [](std::initializer_list<int> notes_block) {
        std::vector<std::uint8_t> v = {'K', 'O', 'L', 'M', 12, 0, 120, 0, 4, 0, 4, 0};
        for (int b : notes_block) v.push_back(static_cast<std::uint8_t>(b));
        return v;
    };
    // Without its NUL the text is kept whole; a NUL inside ends it.
    ASSERT_TRUE(load(file({3, 0, 'a', 'b', 'c', 0, 0, 0xFF, 0xFF, 0})).ok());
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES), "abc");
    ASSERT_TRUE(load(file({4, 0, 'a', 0, 'c', 0, 0, 0, 0xFF, 0xFF, 0})).ok());
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES), "a");
    // Ending inside the block, or larger than 62 blocks, is an error.
    for (const auto& block : {file({10, 0, 'a', 'b'}), file({0x01, 0x7C + 1, 'a'}), file({0xFF, 0xFF})}) {
        const LoadResult r = load(block);
        EXPECT_EQ(r.status, LoadStatus::loading_error);
        EXPECT_EQ(r.error_reason, "damaged notes text");
        EXPECT_EQ(r.error_offset, 14u) << "after the length word, where the text should begin";
    }
}

TEST_F(Damage, JokersAreSortedCutAndRidOfImpossibleBeats) {
    V12File f;
    for (int i = 30; i > 0; --i) f.jokers.push_back(i * 10);
    f.jokers.push_back(-5);
    f.jokers.push_back(10000);
    f.jokers.push_back(20);  // equal beats may stand twice
    ASSERT_TRUE(load(f.bytes()).ok());
    const Jokers& j = song->state.jokers;
    ASSERT_EQ(j.size(), 26);
    const int expected[26] = {10, 20, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                              130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250};
    for (int i = 0; i < 26; ++i) EXPECT_EQ(j[i], expected[i]) << i;
}

TEST_F(Damage, LongMacroKeepsFortySevenKeysAndTheNextMacroStaysInStep) {
    V12File f;
    for (int i = 0; i < 50; ++i) f.macros[0].push_back(100 + i);
    f.macros[1] = {7, 8};
    f.record(0, {0xC2, 0xC0, 0xC1});
    LoadResult r = load(f.bytes());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.tracks, 1);
    ASSERT_EQ(config.MACRO(0).size(), 47u);
    EXPECT_EQ(config.MACRO(0).back(), 146);
    EXPECT_EQ(config.MACRO(1), (std::vector<std::int16_t>{7, 8}));
}

TEST_F(Damage, TrackSettingsAreMended) {
    V12File f;
    ByteWriter& w = f.records;
    w.u8(3);
    w.u8(7);                                  // port 7
    w.u8(0x02);                               // no data bit
    w.le16(500);                              // delay
    w.u8(0);
    w.u8(0);
    w.u8(0xFF);                               // off, 127 repetitions
    w.u8(0);
    w.le16(20000);                            // bank
    w.u8(200);                                // patch
    w.u8(130);                                // volume
    w.u8(255);                                // balance
    w.le16(20000);                            // looping beat
    w.le16(0);
    w.u8(0);
    w.u8(0xFF);                               // unit flags
    w.u8(4);
    f.raw({0xC2, 0xC0, 0xC1});
    ASSERT_TRUE(load(f.bytes()).ok());
    const TrackHeader& h = song->slots[3];
    EXPECT_EQ(h.port, PORT_MIDI);
    EXPECT_EQ(h.track_flags, 0x12);
    EXPECT_EQ(h.delay, 191);
    EXPECT_EQ(h.loops, 0x80 | 100);
    EXPECT_EQ(h.initial_bank, -1);
    EXPECT_EQ(h.initial_patch, 128);
    EXPECT_EQ(h.initial_volume, 128);
    EXPECT_EQ(h.initial_balance, 128);
    EXPECT_EQ(h.looping_beat, 9999);
    EXPECT_EQ(h.unit_flags, 3);
}

TEST_F(Damage, NameOfSeventySixBytesWithoutNulKeepsSeventyFive) {
    V12File f;
    std::string name(76, 'n');
    ByteWriter& w = f.records;
    w.u8(1);
    for (int i = 0; i < 8; ++i) w.u8(i == 1 ? 0x10 : i == 6 ? 0xE4 : 0);  // port..filters
    w.le16(0xFFFF);
    for (int b : {0, 128, 128}) w.u8(b);
    w.le16(0);
    w.le16(0);
    w.text(name);  // no NUL: the reader stops after 76 bytes
    w.u8(1);       // unit flags
    w.u8(6);       // divisor
    f.raw({0xC2, 0xC0, 0xC1});
    ASSERT_TRUE(load(f.bytes()).ok());
    EXPECT_EQ(name_of(song->slots[1]), std::string(75, 'n'));
    EXPECT_EQ(song->slots[1].unit_flags, 1);
    EXPECT_EQ(song->slots[1].increment_divisor, 6);
}

// Cell streams that fail: the track goes, its slot is fresh, no block stays.
TEST_F(Damage, BadCellStreamsFailAndLeaveNoPartialTrack) {
    struct Case { const char* what; std::initializer_list<int> cells; } cases[] = {
        {"cell kind 197", {0xC2, 0xC0, 0xC5, 0xC1}},
        {"cell kind 255", {0xC2, 0xC0, 0xFF, 0xC1}},
        {"status byte as velocity", {0xC2, 0xC0, 0, 0x90, 60, 0x90, 0xC1}},
        {"status byte as key", {0xC2, 0xC0, 0, 0xB0, 0x80, 1, 0xC1}},
        {"end of file inside an event", {0xC2, 0xC0, 0, 0x90, 60}},
        {"end of file before the END_MARK", {0xC2, 0xC0, 0, 0x90, 60, 100, 0xC0}},
        {"run past the loading area", {0xC2, 0xC4, 0xFF, 0xFF, 0xC1}},
    };
    for (const Case& c : cases) {
        make_song(DEFAULT_FREE_BYTES);
        V12File f;
        f.record(0, {0xC2, 0xC0, 0, 0x90, 60, 100, 0xC1});
        f.record(1, c.cells);
        int used_before = song->pool.used();
        LoadResult r = load(f.bytes());
        EXPECT_EQ(r.status, LoadStatus::loading_error) << c.what;
        EXPECT_EQ(r.error_reason, "damaged track cells") << c.what;
        EXPECT_EQ(r.tracks, 1) << c.what;
        EXPECT_TRUE(song->slots[0].holds_data()) << c.what;
        EXPECT_FALSE(song->slots[1].holds_data()) << c.what;
        EXPECT_FALSE(song->pool.has_run(1)) << c.what;
        EXPECT_EQ(song->pool.used(), used_before + song->pool.run_blocks(0) + song->pool.run_blocks(SLOT_NOTES) +
                                         song->pool.run_blocks(SLOT_SYSEX_LIST))
            << c.what;
    }
}

TEST_F(Damage, BadSlotNumbersFail) {
    V12File dup;
    dup.record(4, {0xC2, 0xC0, 0xC1});
    dup.record(4, {0xC2, 0xC0, 0xC0, 0xC1});  // would overwrite the first
    LoadResult r = load(dup.bytes());
    EXPECT_EQ(r.status, LoadStatus::loading_error);
    EXPECT_EQ(r.tracks, 1);
    EXPECT_EQ(song->slots[4].beats, 1);

    V12File high;
    high.record(40, {0xC2, 0xC0, 0xC1});
    EXPECT_EQ(load(high.bytes()).status, LoadStatus::loading_error);
    EXPECT_EQ(tracks_holding_data(), 0);
}

TEST_F(Damage, StrayMarkersAndMissingStructureAreRepaired) {
    V12File f;
    f.record(0, {0xC2, 0xC2, 0xC0, 0xC3, 10, 0x90, 60, 100, 0xC2, 0xC1});  // stray START and VOID
    f.record(1, {0xC0, 0, 0x90, 61, 100, 0xC1});                           // no START
    f.record(2, {0xC2, 5, 0x90, 62, 100, 0xC1});                           // event before any beat
    f.record(3, {0xC2, 0xC0, 50, 0x90, 63, 9, 20, 0x80, 63, 0, 0xC1});     // ticks out of order
    f.record(4, {0xC2, 0xC0, 96, 0xB0, 7, 1, 0xC4, 0, 0, 0, 0xB0, 7, 2, 0xC1});  // a run of no beats
    ASSERT_TRUE(load(f.bytes()).ok());
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 10, 0x90, 60, 100}, {0, 191, 0x80, 60, 127}}));
    EXPECT_EQ(events_of(*song, 1), (std::vector<Ev>{{0, 0, 0x90, 61, 100}, {0, 191, 0x80, 61, 127}}));
    EXPECT_EQ(events_of(*song, 2), (std::vector<Ev>{{0, 5, 0x90, 62, 100}, {0, 191, 0x80, 62, 127}}));
    // Sorted before the notes are paired: the note-off at tick 20 ends
    // nothing and is dropped, and the note is closed at the end of the beat.
    EXPECT_EQ(events_of(*song, 3), (std::vector<Ev>{{0, 50, 0x90, 63, 9}, {0, 191, 0x80, 63, 127}}));
    // A run of no markers starts no beat: the events around it share one.
    EXPECT_EQ(events_of(*song, 4), (std::vector<Ev>{{0, 0, 0xB0, 7, 2}, {0, 96, 0xB0, 7, 1}}));
}

TEST_F(Damage, EventWithoutStatusIsAnErrorBeforeVersionSixAndATempoFrom) {
    for (int v : {4, 5, 6}) {
        make_song(DEFAULT_FREE_BYTES);
        ByteWriter w;
        w.text("KOLM");
        w.le16(static_cast<unsigned>(v));
        w.le16(120);
        w.le16(4);
        w.le16(0);  // notes
        w.le16(0);  // sysex
        if (v >= 5) w.le16(0xFFFF);  // no jokers
        if (v >= 6) w.u8(0);
        w.u8(0);  // slot
        for (int b : {0x10, 0, 0, 0, 0, 0xE4, 0, 0, 128, 128, 0, 0, 0, 0}) w.u8(b);
        for (int i = 0; i < 18; ++i) w.u8(0);
        if (v >= 7) w.le16(0x0400);
        for (int b : {0xC2, 0xC0, 7, 100, 0xC1}) w.u8(b);  // a tempo of 100
        LoadResult r = load(w.bytes());
        if (v < 6) {
            EXPECT_EQ(r.status, LoadStatus::loading_error) << "version " << v;
        } else {
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 7, 0xF0, 100, 0xFF}}));
        }
    }
}

TEST_F(Damage, TempoDataIsClampedAndOtherDataKeepsItsRange) {
    V12File f;
    f.record(0, {0xC2, 0xC0, 1, 0xF0, 250, 2, 0xF0, 2, 3, 0xC0, 7, 0xC1});
    ASSERT_TRUE(load(f.bytes()).ok());
    EXPECT_EQ(events_of(*song, 0), (std::vector<Ev>{{0, 1, 0xF0, 239, 0xFF}, {0, 2, 0xF0, 6, 0xFF},
                                                     {0, 3, 0xC0, 7, 0xFF}}));
}

TEST_F(Damage, TrackBeyondTenThousandBeatsEndsThere) {
    V12File f;
    f.record(0, {0xC2, 0xC4, 0x12, 0x27, 0xC1});  // 10002 beats
    ASSERT_TRUE(load(f.bytes()).ok());
    EXPECT_EQ(song->slots[0].beats, MAX_BEATS);
}

TEST_F(Damage, ClosingNoteOffsMustFitTheLoadingArea) {
    // Five blocks: the clipboard, both texts and one lent out leave one
    // block for the track: 128 cells, of which 125 may be stored.
    make_song(POOL_RESERVED_BYTES + 5 * POOL_BYTES_PER_BLOCK);
    song->pool.top_take(1);
    std::vector<int> cells = {0xC2, 0xC0};
    for (int k = 0; k < 60; ++k) cells.insert(cells.end(), {0, 0x90, k, 100});  // 63 cells so far
    cells.push_back(0xC1);  // 62 cells and 60 closing note-offs fit
    auto bytes_of = [&](const std::vector<int>& c) {
        V12File g;
        for (int b : {0, 0, 0x10, 0, 0, 0, 0, 0xE4, 0, 0xFF, 0xFF, 0, 128, 128, 0, 0, 0, 0, 0, 0, 4}) g.raw({b});
        for (int b : c) g.raw({b});
        return g.bytes();
    };
    std::vector<std::uint8_t> ok_file = bytes_of(cells);
    EXPECT_TRUE(load(ok_file).ok());
    EXPECT_EQ(song->slots[0].cells, 123);

    make_song(POOL_RESERVED_BYTES + 5 * POOL_BYTES_PER_BLOCK);
    song->pool.top_take(1);
    cells.pop_back();
    for (int k = 60; k < 63; ++k) cells.insert(cells.end(), {0, 0x90, k, 100});
    cells.push_back(0xC1);  // 65 cells and 63 closing note-offs would not
    EXPECT_EQ(load(bytes_of(cells)).status, LoadStatus::loading_error);
    EXPECT_FALSE(song->slots[0].holds_data());
}

}  // namespace
}  // namespace files_test
