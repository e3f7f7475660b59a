/*
 * Checks the summary byte that each beat marker keeps in data2, telling which kinds of event the
 * beat holds and whether a note sounds in it. Tests build a track, often plant old summary bytes,
 * recompute a range of beats and compare the text dump, which shows a nonzero summary in braces as
 * hex. The end marker has its own data2, set to END_SUMMARISED once a range reaches the end; the
 * dump does not show it, so it is checked separately.
 */
#include <gtest/gtest.h>

#include <random>

#include "song_fixture.h"

namespace seq::song {
namespace {

using testing::fill_track;
using Summaries = testing::SongTest;

TEST_F(Summaries, EveryKindSetsItsBitAndNotesMarkTheBeatsTheySound) {
    fill_track(song, 0, 6,
               {{0, 10, 0x90, 60, 90}, {1, 0, 0xB0, 7, 1}, {2, 0, 0xE0, 0, 64}, {3, 0, 0x80, 60, 0},
                {4, 1, 0xA0, 60, 5}, {4, 2, 0xC0, 1, 0xFF}, {4, 3, 0xD0, 9, 0xFF}, {4, 4, 0xF3, 99, 0xFF},
                {5, 0, 0x81, 61, 0}});  // an orphan note-off marks only its own beat
    // Bit 7 is planted to show that recomputing leaves it alone. The kinds from 0x90 to 0xF0 use
    // bits 0 to 6 in order, so A0, C0, D0 and F3 give 02 + 08 + 10 + 40 = 5A, and with the planted
    // 80 the beat reads DA. Bit 0 stays clear there because the note ended in beat 3.
    song.slots[0].events[song.cell_index(0, Song::find_beat(4, song.slots[0].events))].data2 = 0x80;
    song.recompute_summaries(0, 9999, 0, SUMMARY_ALL);
    EXPECT_EQ(dump(0),
              "START B0{01} 10:90,3C,5A B1{05} 0:B0,07,01 B2{21} 0:E0,00,40 B3{01} 0:80,3C,00 "
              "B4{DA} 1:A0,3C,05 2:C0,01,FF 3:D0,09,FF 4:F3,63,FF B5{01} 0:81,3D,00 END");
    EXPECT_EQ(Song::find_end(song.slots[0].events)->data2, END_SUMMARISED);
}

TEST_F(Summaries, SelectorKeepsTheOtherBits) {
    fill_track(song, 0, 3, {{0, 0, 0x90, 60, 1}, {2, 0, 0x80, 60, 0}, {1, 5, 0xB0, 1, 1}});
    // With all bits set beforehand, a bit that is wrongly kept or wrongly cleared shows up in the
    // dump.
    for (EventCell* c = song.slots[0].events; !c->is_end_mark(); ++c)
        if (c->is_beat_mark()) c->data2 = 0xFF;
    struct Case {
        int which;
        const char* dump;
    } cases[] = {
        // notes only: bits 1..7 stay as they were
        {SUMMARY_NOTES, "START B0{FF} 0:90,3C,01 B1{FF} 5:B0,01,01 B2{FF} 0:80,3C,00 END"},
        // others only: bits 0 and 7 stay
        {SUMMARY_OTHERS, "START B0{81} 0:90,3C,01 B1{85} 5:B0,01,01 B2{81} 0:80,3C,00 END"},
        {SUMMARY_ALL, "START B0{81} 0:90,3C,01 B1{85} 5:B0,01,01 B2{81} 0:80,3C,00 END"},
    };
    // The cases run on the same cells one after another, so their order matters: the notes-only
    // pass has to leave bits 1 to 7 set for the second case to clear.
    for (const Case& c : cases) {
        song.recompute_summaries(0, 9999, 0, c.which);
        EXPECT_EQ(dump(0), c.dump) << "which " << c.which;
    }
}

TEST_F(Summaries, ARangeStopsTheForwardSearchAndLeavesTheEndAlone) {
    fill_track(song, 0, 6, {{1, 0, 0x90, 60, 1}, {5, 0, 0x80, 60, 0}});
    // The last beat of the range is included. The note sounds on into beat 5, but marking stops at
    // beat 2, and the end marker keeps its 0.
    song.recompute_summaries(0, 2, 0, SUMMARY_ALL);
    EXPECT_EQ(dump(0), "START B0 B1{01} 0:90,3C,01 B2{01} B3 B4 B5 0:80,3C,00 END");
    EXPECT_EQ(Song::find_end(song.slots[0].events)->data2, 0);
    // From the note-off's side the search runs back over the whole note.
    song.recompute_summaries(5, 5, 0, SUMMARY_NOTES);
    EXPECT_EQ(dump(0), "START B0 B1{01} 0:90,3C,01 B2{01} B3{01} B4{01} B5{01} 0:80,3C,00 END");
    // A range beyond the track only marks the end.
    song.recompute_summaries(100, 200, 0, SUMMARY_ALL);
    EXPECT_EQ(Song::find_end(song.slots[0].events)->data2, END_SUMMARISED);
}

TEST_F(Summaries, ANoteSoundsUntilTheNextNoteCellOfItsChannelAndKey) {
    // A note marks each beat from its start through the beat of the cell that ends it. In the
    // overlapping case key 60 covers beats 0 to 2 and key 62 beats 1 to 3, so the end of key 60
    // must not clear the bit for beat 3.
    struct Case {
        const char* what;
        std::vector<testing::Ev> events;
        const char* dump;
    } cases[] = {
        {"struck again, then ended",
         {{0, 0, 0x90, 60, 1}, {2, 0, 0x90, 60, 1}, {4, 0, 0x80, 60, 0}},
         "START B0{01} 0:90,3C,01 B1{01} B2{01} 0:90,3C,01 B3{01} B4{01} 0:80,3C,00 B5 END"},
        {"never ended: sounds to the end",
         {{1, 0, 0x90, 60, 1}},
         "START B0 B1{01} 0:90,3C,01 B2{01} B3{01} B4{01} B5{01} END"},
        {"another channel's note-off does not end it",
         {{0, 0, 0x90, 60, 1}, {1, 0, 0x81, 60, 0}, {3, 0, 0x80, 60, 0}},
         "START B0{01} 0:90,3C,01 B1{01} 0:81,3C,00 B2{01} B3{01} 0:80,3C,00 B4 B5 END"},
        {"overlapping keys keep the beat sounding",
         {{0, 0, 0x90, 60, 1}, {1, 0, 0x90, 62, 1}, {2, 0, 0x80, 60, 0}, {3, 0, 0x80, 62, 0}},
         "START B0{01} 0:90,3C,01 B1{01} 0:90,3E,01 B2{01} 0:80,3C,00 B3{01} 0:80,3E,00 B4 B5 END"},
    };
    for (const Case& c : cases) {
        fill_track(song, 0, 6, c.events);
        song.recompute_summaries(0, 9999, 0, SUMMARY_ALL);
        EXPECT_EQ(dump(0), c.dump) << c.what;
        EXPECT_EQ(Song::find_end(song.slots[0].events)->data2, END_SUMMARISED) << c.what;
    }
}

// From beat 0 a track is summarised in one pass; a range with an event
// before its first marker note by note. On tracks whose beat 0 holds an
// event but no note, both must agree on every later beat.
TEST_F(Summaries, OnePassAgreesWithTheNoteByNoteSearches) {
    std::mt19937 rng(7);
    // Takes the generator's output modulo n, since the standard distributions may give different
    // numbers on other libraries. A failing round can thus be repeated from its number. n must not
    // be 0, which is why beats starts at 2 below.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        const int beats = 2 + pick(24);
        std::vector<testing::Ev> events = {{0, 0, 0xB0, 1, 1}};
        for (int i = pick(40); i > 0; --i) {
            static constexpr int KINDS[] = {0x90, 0x90, 0x90, 0x80, 0x80, 0x80, 0xB0, 0xE0, 0xF0};
            // Two channels and three keys are few enough for notes to meet, restrike and end each
            // other often. Events start at beat 1, so beat 0 holds only the control change.
            events.push_back({1 + pick(beats - 1), pick(TICKS_PER_BEAT), KINDS[pick(9)] | pick(2),
                              60 + pick(3), pick(128)});
        }
        // Half of the rounds cover the whole track; the others stop somewhere from beat 1 up to
        // the beat count itself, which is the end marker's place.
        const int to_beat = pick(2) ? 9999 : 1 + pick(beats);
        const int which = 1 + pick(3);
        // One random byte per beat marker and a last one for the end marker. Both slots get the
        // same bytes, so bits that a pass should leave alone are compared too.
        std::vector<std::uint8_t> old_summaries(beats + 1);
        for (auto& b : old_summaries) b = static_cast<std::uint8_t>(rng());
        for (int slot : {0, 1}) {
            fill_track(song, slot, beats, events);
            int b = 0;
            for (EventCell* c = song.slots[slot].events; !c->is_end_mark(); ++c)
                if (c->is_beat_mark()) c->data2 = old_summaries[b++];
            Song::find_end(song.slots[slot].events)->data2 = old_summaries[beats];
        }
        // Same events, two routes: slot 0 is recomputed from beat 0 and slot 1 from beat 1.
        song.recompute_summaries(0, to_beat, 0, which);
        song.recompute_summaries(1, to_beat, 1, which);
        // Beat 0 lies outside the second range: only the first rebuilt it.
        Song::find_beat(0, song.slots[1].events)->data2 = Song::find_beat(0, song.slots[0].events)->data2;
        ASSERT_EQ(dump(0), dump(1)) << "round " << round << " to beat " << to_beat << " which " << which;
        ASSERT_EQ(Song::find_end(song.slots[0].events)->data2, Song::find_end(song.slots[1].events)->data2)
            << "round " << round;
    }
}

}  // namespace
}  // namespace seq::song
