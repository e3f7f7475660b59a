/*
 * Checks the slot table around the cells: header records, moving records between slots, copying
 * settings, and the clipboard, plus the transport position and the joker list. A slot's record,
 * its run in the pool and its cells have to stay matched, so the tests take a text dump before an
 * operation, compare it afterwards and run the consistency check. The clipboard's run is allocated
 * at start-up and lies lowest in the pool, so growing it shifts the tracks' cells.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::fill_track;
using Slots = testing::SongTest;

TEST(TrackHeaderRecord, FreshRecordAndShownChannels) {
    TrackHeader h;
    // Dirty values are set first, to show that init() overwrites them.
    h.name[0] = 'x';
    h.beats = 9;
    h.init();
    EXPECT_EQ(h.play_index, 0xFF);
    EXPECT_EQ(h.track_flags, 0x80);
    // 0xE4 is 0x80 + 100: loop_count() gives the 100 without the top bit, and looping reads as off
    // while that bit is set.
    EXPECT_EQ(h.loops, 0xE4);
    EXPECT_EQ(h.initial_bank, -1);
    EXPECT_EQ(h.initial_patch, 0);
    EXPECT_EQ(h.initial_volume, 128);
    EXPECT_EQ(h.initial_balance, 128);
    EXPECT_EQ(h.increment_divisor, 4);
    EXPECT_EQ(h.name[0], 0);
    EXPECT_EQ(h.beats, 0);
    EXPECT_FALSE(h.looping_on());
    EXPECT_EQ(h.loop_count(), 100);

    // Shown numbers 1 to 16 are channels 0 to 15 of the MIDI port, and 17 to 32 the same channels
    // of the FM port, so 17 becomes FM with channel 0. Shown 0 sets the any-channel bit, goes back
    // to the MIDI port and leaves the old channel 5 in the low bits. The data flag survives in
    // each case.
    struct Case {
        int shown;
        std::uint8_t port, flags;
    } cases[] = {{0, PORT_MIDI, 0x90 | 0x05}, {1, PORT_MIDI, 0x10}, {16, PORT_MIDI, 0x1F},
                 {17, PORT_FM, 0x10}, {32, PORT_FM, 0x1F}};
    for (const Case& c : cases) {
        TrackHeader t;
        t.port = PORT_FM;
        t.track_flags = TF_DATA | 0x05;
        ASSERT_TRUE(set_shown_channel(t, c.shown));
        EXPECT_EQ(t.port, c.port) << c.shown;
        EXPECT_EQ(t.track_flags, c.flags) << c.shown;
        EXPECT_EQ(shown_channel(t), c.shown);
    }
    TrackHeader t;
    EXPECT_FALSE(set_shown_channel(t, 33));
}

TEST_F(Slots, StartUpStateOfTheSlots) {
    for (int s = 0; s < TRACK_COUNT; ++s) EXPECT_EQ(song.slots[s].track_flags, TF_ANY_CHANNEL);
    for (int s : {SLOT_SYSEX_LIST, SLOT_NOTES, SLOT_LISTING, SLOT_CLIPBOARD, SLOT_CLIPBOARD_HEADER})
        EXPECT_EQ(song.slots[s].track_flags, 0) << s;
    EXPECT_EQ(song.pool.run(SLOT_CLIPBOARD).first, 0);
    EXPECT_EQ(song.pool.run(SLOT_CLIPBOARD).count, 1);
    // One block is in use before any track exists; block counts in the tests below include it.
    EXPECT_EQ(song.pool.used(), 1);
    EXPECT_FALSE(song.pool.has_run(SLOT_CLIPBOARD_HEADER));
    expect_sound(SLOT_CLIPBOARD);
}

TEST_F(Slots, InsertAndDeleteMoveRecordsAndRunsButNoCells) {
    fill_track(song, 0, 2, {{0, 1, 0x90, 1, 1}});
    fill_track(song, 1, 3, {{0, 1, 0x90, 2, 1}});
    std::strcpy(song.slots[1].name, "bass");
    EventCell* cells1 = song.slots[1].events;
    const std::string d1 = dump(1);

    // Records from slot 1 upward move up one place together with their run entries. The cells stay
    // where they are, so the old pointer is now found in slot 2.
    ASSERT_TRUE(song.insert_track_slot(1));
    EXPECT_EQ(song.slots[1].events, nullptr);
    EXPECT_EQ(song.slots[1].track_flags, TF_ANY_CHANNEL);
    EXPECT_FALSE(song.pool.has_run(1));
    EXPECT_STREQ(song.slots[2].name, "bass");
    EXPECT_EQ(song.slots[2].events, cells1);  // no cell moved
    EXPECT_EQ(dump(2), d1);
    ASSERT_TRUE(song.create_track(1, 1));     // the new slot gets its own run
    expect_sound(1);
    expect_sound(2);

    song.delete_track_slot(0);  // its run goes, the others move down with their cells
    EXPECT_EQ(dump(0), "START B0 END");
    EXPECT_EQ(dump(1), d1);
    EXPECT_STREQ(song.slots[1].name, "bass");
    EXPECT_EQ(song.slots[39].track_flags, TF_ANY_CHANNEL);
    EXPECT_FALSE(song.pool.has_run(39));
    for (int s = 0; s < SLOT_COUNT; ++s) EXPECT_EQ(check_track(song, s), "") << s;

    // Even a track of zero beats counts as data. Inserting would push the last track slot out of
    // the table, so it is refused and nothing shifts.
    ASSERT_TRUE(song.create_track(0, 39));
    EXPECT_FALSE(song.insert_track_slot(0));  // slot 39 holds data
    EXPECT_STREQ(song.slots[1].name, "bass");
    song.delete_track_slot(39);
    EXPECT_FALSE(song.pool.has_run(39));
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD].events, song.pool.block_address(0));
}

TEST_F(Slots, SettingsCopiesAndSharedInitialSettings) {
    TrackHeader& src = song.slots[2];
    src.port = PORT_FM;
    src.delay = -5;
    src.key_transpose = 12;
    src.velocity_transpose = -3;
    src.loops = 7;
    src.filters = 0x81;
    src.initial_bank = 300;
    src.initial_patch = 9;
    src.initial_volume = 100;
    src.initial_balance = 64;
    src.looping_beat = 4;
    src.track_flags = TF_DATA | 3;
    std::strcpy(src.name, "lead");
    // With false, the flags and the name are left out: slot 5 keeps its any-channel state although
    // the source has data on channel 3. With true, the flags are copied as well.
    song.copy_track_settings(5, 2, false);
    EXPECT_EQ(song.slots[5].port, PORT_FM);
    EXPECT_EQ(song.slots[5].delay, -5);
    EXPECT_EQ(song.slots[5].loops, 7);
    EXPECT_EQ(song.slots[5].initial_bank, 300);
    EXPECT_EQ(song.slots[5].looping_beat, 4);
    EXPECT_EQ(song.slots[5].track_flags, TF_ANY_CHANNEL);
    EXPECT_EQ(song.slots[5].name[0], 0);
    song.copy_track_settings(5, 2, true);
    EXPECT_EQ(song.slots[5].track_flags, TF_DATA | 3);

    // Same port and channel share the instrument's initial values.
    TrackHeader& t = song.slots[8];
    t.port = PORT_FM;
    t.track_flags = 3;  // no data yet
    EXPECT_TRUE(song.share_initial_settings(8, false));  // slot 2 holds data
    EXPECT_EQ(t.initial_patch, 9);
    // Slot 2 still matches by port and channel but no longer counts as holding data, so the search
    // passes on to slot 5 and finds patch 44. With true the data flag is ignored and slot 2, being
    // lower, wins again with patch 9.
    src.track_flags = 3;  // slot 2 without data; slot 5 has data, same port and channel
    t.initial_patch = 0;
    song.slots[5].initial_patch = 44;
    EXPECT_TRUE(song.share_initial_settings(8, false));
    EXPECT_EQ(t.initial_patch, 44);
    EXPECT_TRUE(song.share_initial_settings(8, true));  // the first one, empty or not
    EXPECT_EQ(t.initial_patch, 9);
    // No other slot has this port and channel now. The slot does not count as its own match, or
    // this would succeed.
    t.port = PORT_MIDI;
    EXPECT_FALSE(song.share_initial_settings(8, true));
}

TEST_F(Slots, ClipboardCopiesBeatsAndTracks) {
    fill_track(song, 3, 5, {{1, 2, 0x90, 1, 1}, {2, 0, 0x80, 1, 0}, {4, 0, 0xB0, 7, 7}});
    EventCell* before = song.slots[3].events;
    // The end beat is exclusive and the copy is renumbered from 0: beats 1 and 2 become B0 and B1,
    // with ticks unchanged.
    ASSERT_TRUE(song.clipboard_copy_beats(3, 1, 3));
    EXPECT_EQ(dump(SLOT_CLIPBOARD), "START B0 2:90,01,01 B1 0:80,01,00 END");
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD].beats, 2);
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD].track_flags, TF_DATA);
    EXPECT_EQ(song.slots[3].events, before);
    expect_sound(SLOT_CLIPBOARD);

    ASSERT_TRUE(song.clipboard_copy_beats(3, 4, 100));  // end beyond the track
    EXPECT_EQ(dump(SLOT_CLIPBOARD), "START B0 0:B0,07,07 END");
    ASSERT_TRUE(song.clipboard_copy_beats(3, 7, 9));    // nothing there
    EXPECT_EQ(dump(SLOT_CLIPBOARD), "START END");
    EXPECT_FALSE(song.clipboard_copy_beats(6, 0, 1));   // no cells

    // A whole track of 10000 beats grows the clipboard under the track.
    ASSERT_TRUE(song.create_track(MAX_BEATS, 4));
    std::strcpy(song.slots[4].name, "long");
    const std::string d4 = dump(4);
    ASSERT_TRUE(song.clipboard_copy_track(4));
    EXPECT_EQ(song.pool.run_blocks(SLOT_CLIPBOARD), 79);
    EXPECT_EQ(dump(SLOT_CLIPBOARD), d4);
    EXPECT_EQ(dump(4), d4);  // moved up, cells intact
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD].beats, MAX_BEATS);
    EXPECT_STREQ(song.slots[SLOT_CLIPBOARD_HEADER].name, "long");
    // The header copy must not keep the track's cell pointer, or two slots would refer to the same
    // run.
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD_HEADER].events, nullptr);
    EXPECT_FALSE(song.pool.has_run(SLOT_CLIPBOARD_HEADER));
    for (int s = 0; s < SLOT_COUNT; ++s) EXPECT_EQ(check_track(song, s), "") << s;

    // A block copy invalidates the header copy; clearing the song keeps the clipboard.
    ASSERT_TRUE(song.clipboard_copy_beats(3, 0, 2));
    EXPECT_EQ(song.slots[SLOT_CLIPBOARD_HEADER].track_flags, 0);
    const std::string clip = dump(SLOT_CLIPBOARD);
    song.pool.pool_clear_song();
    EXPECT_EQ(dump(SLOT_CLIPBOARD), clip);
    EXPECT_EQ(song.slots[3].events, nullptr);
}

TEST_F(Slots, ClipboardCopyFailsWhenThePoolIsFull) {
    auto small = testing::make_song(testing::bytes_for_blocks(4));
    ASSERT_TRUE(small->create_track(380, 0));  // 382 cells: 3 blocks, pool full
    // 200 beats need 202 cells and so a second block, which the pool lacks. The failed copy leaves
    // the clipboard with no cells, so its former content is gone, but the track is intact.
    EXPECT_FALSE(small->clipboard_copy_beats(0, 0, 200));
    EXPECT_EQ(small->slots[SLOT_CLIPBOARD].cells, 0);
    EXPECT_EQ(check_track(*small, 0), "");
    EXPECT_TRUE(small->clipboard_copy_beats(0, 0, 100));  // 102 cells fit the one block
}

TEST(State, TransportWordAndJokers) {
    SongState st;
    EXPECT_EQ(st.file_name, "NONAME.KOL");
    struct Case {
        std::int32_t beat;
        // Huge and negative beats must come back exactly. Converting 2000000000 beats to ticks, at
        // 192 per beat, would not fit in 32 bits.
        int tick;
    } cases[] = {{0, 0}, {-4, 191}, {9999, 17}, {2000000000, 5}, {-2000000000, 0}};
    for (const Case& c : cases) {
        st.set_transport(c.beat, c.tick);
        EXPECT_EQ(st.transport(), (SongPosition{c.beat, c.tick})) << c.beat;
    }
    // The tick counts forward even in a negative beat: -1 * 192 + 191 = -1, the last tick before
    // the song starts.
    EXPECT_EQ((SongPosition{-1, 191}).absolute(), -1);

    Jokers j;
    // Beats outside 0 to 9999 are dropped, so -1 and 10000 leave four entries, kept sorted
    // whatever the order of adding.
    for (int b : {40, 3, 17, 3, -1, 10000}) j.add(b);
    // Equal beats stand twice: each is its own joker letter.
    ASSERT_EQ(j.size(), 4);
    EXPECT_EQ(j[0], 3);
    EXPECT_EQ(j[1], 3);
    EXPECT_EQ(j[2], 17);
    EXPECT_EQ(j[3], 40);
    EXPECT_EQ(j.find(17), 2);
    EXPECT_TRUE(j.remove_at(2));
    EXPECT_EQ(j[2], 40);
    // Once the list is full, even a valid beat is refused.
    for (int b = 100; j.size() < Jokers::MAX; ++b) ASSERT_TRUE(j.add(b));
    EXPECT_FALSE(j.add(5));
}

}  // namespace
}  // namespace seq::song
