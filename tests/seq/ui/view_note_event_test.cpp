// The Note and Event views drawn over small songs: whole screens as goldens,
// and the rules of the roll and the graph as single cells.
#include "view_fixture.h"
#include "seq/ui/view_note_event.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Builds a small song on track 0, sets the transport inside it, runs display passes and compares
// what they drew. SetUp draws the frame first, so a pass adds the view to it. A test that changes
// ui.note after its first pass must set REDRAW_PARTS before the next one. The last two tests need
// no song and call the naming and window functions directly.
class NoteEventView : public testing::ViewTest {
protected:
    void SetUp() override { frame(); }

    // Track 0: a C major chord on beat 0, a long E across beats 1..3, two
    // Gs back to back, a note from the unit before and one that outlasts it.
    void chord_song() {
        // Beats count from the start of the track, and the unit shown starts at beat 4. Key 50
        // sounds from beat 3 into the unit and key 55 from beat 7 to beat 9, so each edge cuts a
        // note.
        track(0, "Chords", 12, 1,
              {{3, 0, 0x90, 50, 90}, {4, 96, 0x80, 50, 0},  // starts in the unit before
               {4, 0, 0x90, 60, 100}, {4, 95, 0x80, 60, 64}, {4, 0, 0x90, 64, 100}, {4, 95, 0x80, 64, 64},
               {4, 0, 0x90, 67, 100}, {4, 95, 0x80, 67, 64},
               {5, 0, 0x90, 76, 80}, {7, 47, 0x80, 76, 40},
               {6, 0, 0x90, 72, 70}, {6, 47, 0x80, 72, 0}, {6, 48, 0x90, 72, 70}, {6, 95, 0x80, 72, 0},
               {7, 96, 0x90, 55, 60}, {9, 0, 0x80, 55, 0}});  // outlasts the unit
    }
    void bender_song() {
        std::vector<Ev> ev;
        for (int i = 0; i < 16; ++i) {
            // The 14-bit value climbs from 8192 to 15192 at i = 7, drops to 1192 at i = 8 and
            // climbs back to 8192. The low seven bits go first: 9192 becomes 104 and 71.
            const int v = 8192 + (i < 8 ? i * 1000 : (15 - i) * -1000);
            ev.push_back({i / 4, (i % 4) * 48, 0xE0, v & 0x7F, (v >> 7) & 0x7F});
        }
        ev.push_back({2, 100, 0xB0, 7, 100});
        track(0, "Bends", 4, 1, ev);
    }
    void tempo_song() {
        track(0, "Tempo map", 8, 0,
              {{0, 0, 0xF0, 120, 0xFF}, {1, 0, 0xF0, 140, 0xFF}, {2, 96, 0xF0, 90, 0xFF}, {2, 100, 0xF0, 95, 0xFF},
               {3, 0, 0xF0, 239, 0xFF}});
    }
    void view(int v, int kind = 7) {
        ui.current_view = v;
        ui.event_kind = kind;
        pass();
    }
};

TEST_F(NoteEventView, NoteViewOfAChordALongNoteAndNotesAcrossTheUnit) {
    chord_song();
    song.state.set_transport(4, 0);
    view(VIEW_NOTE);
    expect_golden("note_chord");
}

TEST_F(NoteEventView, NoteViewCursorOnANoteWithItsLetterAndFlatNames) {
    chord_song();
    song.state.set_transport(5, 0);
    view(VIEW_NOTE);
    ui.note.cursor_key = 76;
    ui.note.letter_mark = true;
    ui.note.name_style = NAMES_FLATS;
    ui.note.field = NOTE_VELOCITY;
    ui.redraw = REDRAW_PARTS;
    pass();
    EXPECT_TRUE(ui.note.under.found());
    expect_golden("note_cursor");
}

TEST_F(NoteEventView, NoteViewMarksStartsAndEndsInTheOtherDisplayStyles) {
    chord_song();
    song.state.set_transport(6, 48);
    view(VIEW_NOTE);
    ui.note.display_style = SHOW_STARTS;
    ui.redraw = REDRAW_PARTS;
    pass();
    // Row 44 belongs to key ui.note.low, and higher keys sit above it. Beat 6 is two beats into
    // the unit, so its column is 4 + 2 * 16 = 36; the second start, 48 ticks later, is 4 columns
    // on.
    EXPECT_EQ(text(44 - (72 - ui.note.low), 36, 5), "(...(");
    ui.note.display_style = SHOW_ENDS;
    ui.redraw = REDRAW_PARTS;
    pass();
    // The ends at ticks 47 and 95 fall 3 and 7 columns after 36.
    EXPECT_EQ(text(44 - (72 - ui.note.low), 39, 5), ")...)");
}

TEST_F(NoteEventView, EventViewOfABenderCurve) {
    bender_song();
    song.state.set_transport(1, 48);
    view(VIEW_EVENT, song::EVENT_BENDER);
    expect_golden("event_bender");
}

TEST_F(NoteEventView, EventViewOfATempoMap) {
    tempo_song();
    song.state.set_transport(2, 96);
    view(VIEW_EVENT, song::EVENT_TEMPO);
    expect_golden("event_tempo");
}

TEST_F(NoteEventView, NoteNames) {
    EXPECT_EQ(note_name(61, NAMES_SHARPS), "C# ");
    EXPECT_EQ(note_name(61, NAMES_FLATS), "D- ");
    EXPECT_EQ(note_name(48, NAMES_SHARPS), "C.4");
    EXPECT_EQ(note_name(60, NAMES_FLATS), "C.5");
    EXPECT_EQ(note_name(7, NAMES_NUMBERS), "007");
    EXPECT_EQ(cursor_letter(61, NAMES_SHARPS), 'c');
    EXPECT_EQ(cursor_letter(61, NAMES_FLATS), 'd');
}

TEST_F(NoteEventView, WindowGeometry) {
    struct Case {
        int unit, ticks, columns;
    };
    // A beat has 192 ticks, so a unit of 7 at 24 ticks a column is 7 * 192 / 24 = 56 wide.
    for (const Case& k : {Case{4, 12, 64}, Case{7, 24, 56}, Case{40, 192, 40}, Case{1, 3, 64}}) {
        const TimeWindow w = time_window(k.unit, ticks_per_column_for(k.unit), 9);
        EXPECT_EQ(w.ticks_per_column, k.ticks) << "unit " << k.unit;
        EXPECT_EQ(w.width, k.columns) << "unit " << k.unit;
        EXPECT_EQ(w.first, k.unit * (9 / k.unit)) << "unit " << k.unit;
    }
    const TimeWindow w = time_window(4, 12, 0);
    EXPECT_EQ(w.column(1, 0), 20);
}

}  // namespace
}  // namespace seq::ui
