// Progressions, interpolation and extraction.
#include <gtest/gtest.h>

#include "seq/edit/extract.h"
#include "seq/edit/interpolate.h"
#include "seq/edit/note_find.h"
#include "seq/edit/progression.h"
#include "support/track_text.h"

namespace seq::edit {
namespace {

using testing::EditTest;
using testing::set_track;
using Series = EditTest;

constexpr int T = 3;

TEST(ProgressionValue, LineCurveAndTheirLimits) {
    struct Case {
        int from, to, curve;
        std::int64_t d, span;
        bool bender;
        std::int64_t want;
    };
    const Case cases[] = {
        {60, 72, 0, 384, 768, false, 66},       // the straight line
        {60, 60, 10, 384, 768, false, 70},      // the curve's full value at the middle
        {60, 60, 10, 0, 768, false, 60},        // and none at the ends
        {5, 9, 7, 0, 0, false, 5},              // a span of 0
        // Mended: 4 * 32000 * D^2/4 of a 9000-beat span is far beyond 32 bits.
        {0, 0, 32000, 864000, 1728000, false, 32000},
        // The bender: curve and D^2 divided by 40; D^2 below 40 gives no curve.
        {0, 0, 4000, 3, 6, true, 0},
        {0, 0, 4000, 96, 192, true, 4002},  // about the curve's value at the middle
    };
    for (const Case& c : cases)
        EXPECT_EQ(progression_value(c.from, c.to, c.curve, c.d, c.span, c.bender), c.want)
            << c.from << ".." << c.to << " curve " << c.curve << " d " << c.d << " span " << c.span;
}

TEST_F(Series, NoteProgressionOverFourBeats) {
    Random random;
    NoteProgression p;
    p.start = 0;
    p.end = 4 * 192;
    p.step = 192;
    p.start_key = 60;
    p.end_key = 72;
    p.start_velocity = p.end_velocity = 100;
    p.length = 96;
    EXPECT_EQ(note_progression(song, T, p, random).info, Info::progression_done);
    std::vector<int> found;
    for (int i = 1; i < song.slots[T].cells; ++i)
        if (song.slots[T].events[i].is_note_on()) found.push_back(song.slots[T].events[i].data1);
    EXPECT_EQ(found, (std::vector<int>{60, 63, 66, 69, 72}));
    expect_sound(T);
    // Again over the same span: every note is refused (the keys still sound), none doubled.
    const std::string before = text(T);
    EXPECT_EQ(note_progression(song, T, p, random).info, Info::progression_done);
    EXPECT_EQ(text(T), before);
    // A span of 0 gives the one note at its start; velocity 0 places nothing.
    p.start = p.end = 5 * 192;
    p.start_key = 50;
    EXPECT_TRUE(note_progression(song, T, p, random).ok());
    EXPECT_EQ(find_note(song, T, 5, 0, 0, 50).key, 50);
    p.start = p.end = 6 * 192;
    p.start_velocity = 0;
    note_progression(song, T, p, random);
    EXPECT_EQ(song.slots[T].beats, 6);
}

TEST_F(Series, EventProgressionWritesOnlyWhereTheValueChanges) {
    Random random;
    EventProgression p;
    p.kind = 7;
    p.start = 0;
    p.end = 4 * 192;  // 0..127 over 64 steps of 12 ticks: 65 positions, some values repeat
    p.step = 12;
    p.start_value = 0;
    p.end_value = 127;
    EXPECT_EQ(event_progression(song, T, p, random).info, Info::progression_done);
    int count = 0, last = -1;
    bool increasing = true;
    for (int i = 1; i < song.slots[T].cells; ++i) {
        const song::EventCell& c = song.slots[T].events[i];
        if (!c.is_event()) continue;
        ++count;
        increasing = increasing && c.data2 > last;
        last = c.data2;
    }
    EXPECT_EQ(count, 65);
    EXPECT_TRUE(increasing);
    EXPECT_EQ(last, 127);
    // Every tick the same value: one event.
    p.kind = song::EVENT_PROGRAM;
    p.start_value = p.end_value = 5;
    p.end = 192;
    EXPECT_TRUE(event_progression(song, T, p, random).ok());
    int programs = 0;
    for (int i = 1; i < song.slots[T].cells; ++i) programs += song.slots[T].events[i].status == 0xC0;
    EXPECT_EQ(programs, 1);
}

TEST_F(Series, InterpolationBetweenTwoControllerEvents) {
    set_track(song, T, "b0 | 0:B0 07 00 | b1 | 0:B0 07 64 | b2 | end");
    Interpolation in{0, 192, 48, 7, false};
    EXPECT_EQ(interpolate(song, T, in).info, Info::interpolation_done);
    EXPECT_EQ(text(T), "b0 | 0:B0 07 00 | 48:B0 07 19 | 96:B0 07 32 | 144:B0 07 4B | b1 | 0:B0 07 64 | b2 | end");
    // Keeping gaps: from two steps after the last event nothing is written.
    set_track(song, T, "b0 | 0:B0 07 10 | b1 | b2 | end");
    EXPECT_TRUE(interpolate(song, T, {0, 2 * 192, 48, 7, true}).ok());
    EXPECT_EQ(text(T), "b0 | 0:B0 07 10 | b1 | b2 | end");
    // Nothing of the kind to start from.
    set_track(song, T, "b0 | 0:B0 0A 10 | b1 | end");
    EXPECT_EQ(interpolate(song, T, in).error, Error::unable_to_interpolate);
    set_track(song, T, "b0 | b1 | end");
    EXPECT_EQ(interpolate(song, T, in).error, Error::track_empty);
}

TEST_F(Series, InterpolationThatCannotFitRemovesNothing) {
    // Mended: a result past the track's room is refused before anything goes.
    // A bender sweep over 100 beats sampled every tick changes value 16383 times.
    std::string track = "b0 | 0:E0 00 00 | ";
    for (int b = 1; b < 100; ++b) track += "b" + std::to_string(b) + " | ";
    track += "0:E0 7F 7F | end";
    set_track(song, T, track);
    const std::string before = text(T);
    EXPECT_EQ(interpolate(song, T, {0, 99 * 192, 1, song::EVENT_BENDER, false}).error, Error::unable_to_interpolate);
    EXPECT_TRUE(text(T) == before);
    // Every other tick fits.
    EXPECT_EQ(interpolate(song, T, {0, 99 * 192, 2, song::EVENT_BENDER, false}).info, Info::interpolation_done);
    expect_sound(T);
}

TEST_F(Series, ExtractionOfPedalReleasesAndOfNotes) {
    set_track(song, T, "b0 | 0:B0 40 7F | 0:90 3C 64 | 50:B0 40 00 | 60:B1 40 7F | b1 | 0:80 3C 00 | 10:B0 40 20 | end");
    EXPECT_EQ(extract_events(song, T, 64, {0, 2 * 192, 0, 63, 0}).info, Info::filter_out_done);
    EXPECT_EQ(text(T), "b0 | 0:B0 40 7F | 0:90 3C 64 | 60:B1 40 7F | b1 | 0:80 3C 00 | end");
    // Notes: the note-off goes too, and the beats' summaries follow.
    song.recompute_summaries(0, 1, T, song::SUMMARY_ALL);
    EXPECT_NE(song.slots[T].events[1].beat_summary() & song::SUM_NOTE, 0);
    EXPECT_EQ(extract_notes(song, T, {0, 192, 60, 127, 0}).info, Info::filter_out_done);
    EXPECT_EQ(text(T), "b0 | 0:B0 40 7F | 60:B1 40 7F | b1 | end");
    EXPECT_EQ(song.slots[T].events[1].beat_summary() & song::SUM_NOTE, 0);
    EXPECT_EQ(song.slots[T].events[4].beat_summary() & song::SUM_NOTE, 0);
    EXPECT_EQ(extract_notes(song, 9, {0, 192, 0, 127, 0}).error, Error::unable_to_filter_out);
}

}  // namespace
}  // namespace seq::edit
