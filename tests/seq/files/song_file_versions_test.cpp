// Song files of every version, written byte by byte from the layout, load
// with every field their version carries and the defaults for the rest.
#include "song_fixture.h"

namespace files_test {
namespace {

// The stored length includes the closing zero: the 12 characters of "A.SYX\nB.SYX\n" are announced
// as 13.
void text_block(ByteWriter& w, std::string_view s) {
    w.le16(static_cast<unsigned>(s.size() + 1));
    w.text(s);
    w.u8(0);
}

// Track record of slot 2 with the fields of version v.
void settings_record(ByteWriter& w, int v) {
    w.u8(2);                          // slot
    if (v >= 11) w.u8(1);             // port: FM
    w.u8(0x13);                       // channel 4, holds data
    w.le16(static_cast<std::uint16_t>(-5));  // delay
    w.u8(10);                         // velocity transpose
    w.u8(static_cast<std::uint8_t>(-3));     // key transpose
    w.u8(0x05);                       // loops on, 5 repetitions
    w.u8(0x81);                       // filters on, notes off
    if (v >= 12) w.le16(300);         // bank
    w.u8(7);                          // patch
    w.u8(100);                        // volume
    w.u8(64);                         // balance
    w.le16(1);                        // looping beat
    // The cells below hold four beats, so 99 is wrong on purpose: the test expects h.beats to be
    // 4, counted from the cells and not taken from this field.
    if (v >= 1) w.le16(99);           // beats, informative only
    if (v >= 9) {
        w.text("A name longer than seventeen characters");
        w.u8(0);
    } else {
        // The 18 letters fill the field without a closing zero. The loader has to end the string
        // itself, which costs the last letter, R.
        w.text("ABCDEFGHIJKLMNOPQR");  // 18-byte field, 17 characters kept
    }
    if (v >= 7) {
        w.u8(1);  // unit flags: by divisions
        w.u8(8);  // divisor
    }
}

// Builds the whole file for version v. The blocks stand in file order, not in the order the
// versions brought them: unzoom, from version 8, comes before the notes, from version 2. Moving
// one would shift everything behind it.
std::vector<std::uint8_t> version_fixture(int v) {
    ByteWriter w;
    w.text("KOLM");
    w.le16(static_cast<unsigned>(v));
    if (v >= 1) w.le16(100);  // tempo
    if (v >= 2) w.le16(3);    // beats per measure
    if (v >= 8) w.le16(2);    // unzoom
    if (v >= 2) text_block(w, "line one\nline two");
    if (v >= 3) text_block(w, "A.SYX\nB.SYX\n");
    if (v >= 5) {
        // -1 is written as 0xFFFF and ends the list. From version 6 on this end mark carries a
        // text too, just like a real joker.
        for (int beat : {4, 12, -1}) {
            w.le16(static_cast<std::uint16_t>(beat));
            if (v >= 6) {
                w.text("joker text");
                w.u8(0);
            }
        }
    }
    if (v >= 11) {
        // Ten lists are written even when they are empty: macros 0 and 3 have keys, the other
        // eight are a lone 0xFFFF.
        for (int k = 0; k < 10; ++k) {
            if (k == 0) {
                w.le16(13);
                w.le16(276);
            }
            if (k == 3) w.le16(65);
            w.le16(0xFFFF);
        }
    }
    settings_record(w, v);
    if (v <= 3) {
        // Up to version 3 a cell is four plain bytes. 194, 192 and 193 are the same START, BEAT
        // and end marks as 0xC2, 0xC0 and 0xC1 in the packed form. The nines in the second row are
        // filler that must not disturb the load.
        const std::uint8_t raw[][4] = {{194, 0, 0, 0},      {192, 9, 9, 9},        {0, 0x90, 60, 100},
                                       {96, 0x80, 60, 0},   {192, 0, 0, 0},        {10, 0xB0, 7, 90},
                                       {20, 0xF0, 150, 0xFF}, {30, 0x90, 62, 80}, {192, 0, 0, 0},
                                       {192, 0, 0, 0},      {193, 0, 0, 0}};
        for (auto& c : raw)
            for (std::uint8_t b : c) w.u8(b);
    } else {
        const std::uint8_t packed[] = {
            0xC2, 0xC0, 0, 0x90, 60, 100, 96, 0x80, 60, 0,   // beat 0: a note
            0xC0, 10, 0xB0, 7, 90, 20, 0xF0, 150,            // beat 1: volume, tempo 150
            30, 0x90, 62, 80, 40, 64, 80,                    // two note-ons, the second under running status
            0xC4, 2, 0, 0xC1};                               // beats 2 and 3, end
        for (std::uint8_t b : packed) w.u8(b);
    }
    if (v >= 6) {
        // A second track whose first event has no status byte: a tempo.
        w.u8(5);
        if (v >= 11) w.u8(0);
        w.u8(0x90);
        w.le16(0);
        for (int i = 0; i < 4; ++i) w.u8(i == 2 ? 0xE4 : 0);  // vt, kt, loops, filters
        if (v >= 12) w.le16(0xFFFF);
        w.u8(128);
        w.u8(128);
        w.u8(128);
        w.le16(0);
        w.le16(1);
        for (int i = 0; i < (v >= 9 ? 1 : 18); ++i) w.u8(0);  // empty name
        if (v >= 7) {
            w.u8(0);
            w.u8(4);
        }
        // Tick 5 is followed directly by 120, with no status before it. The test expects this to
        // load as status 0xF0 with data 120.
        for (std::uint8_t b : {0xC2, 0xC0, 5, 120, 0xC1}) w.u8(b);
    }
    return std::move(w.bytes());
}

class Versions : public SongFiles, public ::testing::WithParamInterface<int> {};

TEST_P(Versions, LoadWithEveryFieldOfTheirVersion) {
    const int v = GetParam();
    // These values differ from those in the file, so the test can tell a loaded value from a kept
    // one: version 0 has no tempo and leaves 77, versions 0 and 1 leave 5 beats per measure, and
    // versions below 5 leave joker 7.
    song->state.current_tempo = 77;
    song->state.beats_per_measure = 5;
    song->state.unzoom = 9;
    song->state.jokers.add(7);

    LoadResult r = load(version_fixture(v));
    ASSERT_EQ(r.status, LoadStatus::ok) << "version " << v;
    EXPECT_EQ(r.version, v);
    EXPECT_EQ(r.type, SAVE_NATIVE);
    EXPECT_EQ(r.tracks, v >= 6 ? 2 : 1);
    EXPECT_TRUE(r.show_jokers);

    const SongState& st = song->state;
    EXPECT_EQ(st.current_tempo.load(), v >= 1 ? 100 : 77);
    EXPECT_EQ(st.beats_per_measure, v >= 2 ? 3 : 5);
    // Unlike tempo and measure, unzoom does not keep its earlier value 9 when the file lacks it,
    // but goes to the default 4.
    EXPECT_EQ(st.unzoom, v >= 8 ? 2 : 4);
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_NOTES), v >= 2 ? "line one\nline two" : "");
    EXPECT_EQ(song->slots[SLOT_NOTES].beats, v >= 2 ? 1 : 0);
    EXPECT_EQ(seq::files::slot_text(*song, SLOT_SYSEX_LIST), v >= 3 ? "A.SYX\nB.SYX\n" : "");
    EXPECT_EQ(song->slots[SLOT_SYSEX_LIST].beats, v >= 3 ? 2 : 0);
    std::vector<int> jokers(st.jokers.begin(), st.jokers.end());
    EXPECT_EQ(jokers, v >= 5 ? std::vector<int>({4, 12}) : std::vector<int>({7}));
    using Keys = std::vector<std::int16_t>;
    EXPECT_EQ(config.MACRO(0), v >= 11 ? Keys({13, 276}) : Keys());
    EXPECT_EQ(config.MACRO(3), v >= 11 ? Keys({65}) : Keys());
    EXPECT_TRUE(config.MACRO(1).empty());

    const TrackHeader& h = song->slots[2];
    ASSERT_TRUE(h.holds_data());
    EXPECT_EQ(h.port, v >= 11 ? 1 : 0);
    EXPECT_EQ(h.track_flags, 0x13);
    EXPECT_EQ(h.delay, -5);
    EXPECT_EQ(h.velocity_transpose, 10);
    EXPECT_EQ(h.key_transpose, -3);
    EXPECT_EQ(h.loops, 0x05);
    EXPECT_EQ(h.filters, 0x81);
    EXPECT_EQ(h.initial_bank, v >= 12 ? 300 : -1);
    EXPECT_EQ(h.initial_patch, 7);
    EXPECT_EQ(h.initial_volume, 100);
    EXPECT_EQ(h.initial_balance, 64);
    EXPECT_EQ(h.looping_beat, 1);
    EXPECT_EQ(name_of(h), v >= 9 ? "A name longer than seventeen characters" : "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(h.unit_flags, v >= 7 ? 1 : 0);
    EXPECT_EQ(h.increment_divisor, v >= 7 ? 8 : 4);
    EXPECT_EQ(h.play_index, NOT_PLAYING);
    EXPECT_EQ(h.beats, 4);

    std::vector<Ev> expected = {{0, 0, 0x90, 60, 100}, {0, 96, 0x80, 60, 0}, {1, 10, 0xB0, 7, 90},
                                {1, 20, 0xF0, 150, 0xFF}, {1, 30, 0x90, 62, 80}};
    // Notes 62 and 64 are started in beat 1 and not ended in the file. From version 4 on the
    // loader closes them on the last tick of the last beat, beat 3 tick 191; up to version 3 note
    // 62 stays open.
    if (v >= 4) {
        // Running status, and the notes left sounding closed at the end.
        expected.push_back({1, 40, 0x90, 64, 80});
        expected.push_back({3, 191, 0x80, 62, 127});
        expected.push_back({3, 191, 0x80, 64, 127});
    }
    EXPECT_EQ(events_of(*song, 2), expected);
    // The six further cells are the START, four beat marks and the end mark. Version 3 thus gives
    // 5 + 6 = 11 cells and version 4 gives 8 + 6 = 14.
    EXPECT_EQ(h.cells, expected.size() + 6);
    EXPECT_EQ(h.events[h.cells - 1].data2, END_SUMMARISED);
    // Cell 0 is the START, so cell 1 is the mark of beat 0. That beat holds a note, which its
    // summary must show after loading.
    EXPECT_EQ(h.events[1].beat_summary() & SUM_NOTE, SUM_NOTE);

    if (v >= 6) {
        EXPECT_EQ(events_of(*song, 5), (std::vector<Ev>{{0, 5, 0xF0, 120, 0xFF}}));
    }
}

// Range leaves out its upper end, so this runs versions 0 to 12. A new version needs a higher
// bound here and its own branches in the fixture.
INSTANTIATE_TEST_SUITE_P(AllVersions, Versions, ::testing::Range(0, 13),
                         [](const auto& info) { std::string name = "v";
                             name += std::to_string(info.param);
                             return name; });

}  // namespace
}  // namespace files_test
