// The Track menu and the beat commands from the keyboard.
#include <cstring>

#include "dispatch_edit_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Runs the Track menu and the beat insert and delete keys, then compares slots, names, solo and
// messages. Track commands act on whole slots and shift or copy their settings along with the
// cells; beat commands act inside one slot in display units. The fixture supplies data in slots 0
// and 1, and tests that need more load a further slot themselves. Commands within a test follow
// each other on the same song, so the cut or copied track stays available to later keys.
class TrackKeys : public testing::EditKeysTest {
protected:
    // A name longer than the slot's array is cut short and still terminated.
    void name(int slot, const char* n) { std::snprintf(song.slots[slot].name, sizeof song.slots[slot].name, "%s", n); }
    bool has_data(int slot) const { return song.slots[slot].holds_data(); }
};

TEST_F(TrackKeys, InsertAndDeleteMoveTheTracksAboveAndTheSolo) {
    name(0, "lead");
    name(1, "pad");
    // The solo is on "pad" and has to follow it: insert moves the track from slot 1 to 2, and
    // deleting slot 1 brings it back to 1.
    ui.solo_track = 1;
    at(0, 0);
    EXPECT_EQ(command('t', "\"i\""), "Track inserted");
    EXPECT_EQ(ui.redraw, REDRAW_PARTS);
    EXPECT_FALSE(has_data(0));
    EXPECT_EQ(cells(1), testing::TRACK0);
    EXPECT_STREQ(song.slots[1].name, "lead");
    EXPECT_EQ(cells(2), testing::TRACK1);
    EXPECT_EQ(ui.solo_track, 2);

    at(1, 0);
    EXPECT_EQ(command('t', "\"d\""), "Track deleted");
    EXPECT_EQ(cells(1), testing::TRACK1);
    EXPECT_STREQ(song.slots[1].name, "pad");
    EXPECT_EQ(ui.solo_track, 1);
    // Deleting shifts the slots above down by one, which leaves the last one without data.
    EXPECT_FALSE(has_data(39));
}

TEST_F(TrackKeys, InsertRefusesWhenTheLastSlotHoldsData) {
    // An insert would push slot 39 off the end, so the command refuses before anything has moved,
    // and slot 0 is unchanged too.
    testing::set_track(song, 39, "b0 | end");
    at(0, 0);
    EXPECT_EQ(command('t', "\"i\""), "No place left");
    EXPECT_EQ(cells(0), testing::TRACK0);
    EXPECT_EQ(cells(39), "b0 | end");
}

TEST_F(TrackKeys, CutThenPasteIntoAnEmptySlotGivesTheTrackBack) {
    name(0, "lead");
    // Name and transpose are set so that the paste can show that the buffer carries the settings
    // as well as the cells.
    song.slots[0].key_transpose = 7;
    at(0, 0);
    EXPECT_EQ(command('t', "\"k\""), "Track cut");
    EXPECT_FALSE(has_data(0));
    EXPECT_STREQ(song.slots[0].name, "lead");  // erase keeps the settings

    // Pasting over an occupied slot is refused; the buffer stays filled, so the same paste then
    // works on slot 6.
    testing::set_track(song, 2, "b0 | 5:B0 0A 20 | end");
    at(2, 0);
    EXPECT_EQ(command('t', "\"p\""), "Track not empty");
    at(6, 0);
    EXPECT_EQ(command('t', "\"p\""), "Track pasted");
    EXPECT_EQ(cells(6), testing::TRACK0);
    EXPECT_STREQ(song.slots[6].name, "lead");
    EXPECT_EQ(song.slots[6].key_transpose, 7);
    expect_sound(6);
}

// The rows run in order: the join needs the copy made before it, and the second erase is silent
// because the first emptied the track. Slot 7 has no data, so there is nothing to copy.
TEST_F(TrackKeys, CopyJoinEraseAndMark) {
    struct Case {
        int track;
        const char* script;
        const char* message;
    } cases[] = {
        {0, "\"c\"", "Track copied"},  {1, "\"j\"", "Track joined"},        {1, "\"e\"", "Track erased"},
        {1, "\"e\"", ""},  // nothing to erase: nothing said
        {0, "\"m\"", "Track marked"}, {7, "\"c\"", "Unable to copy"},     {0, "\"x\"", ""},
    };
    for (const Case& c : cases) {
        at(c.track, 0);
        EXPECT_EQ(command('t', c.script), c.message) << c.script << " on track " << c.track;
    }
    EXPECT_FALSE(has_data(1));
    // The mark selects all of track 0, from beat 0 to the exclusive end 4, and the rows after it
    // leave that selection alone.
    EXPECT_EQ(selection().block_track, 0);
    EXPECT_EQ(selection().begin_beat, 0);
    EXPECT_EQ(selection().end_beat, 4);
}

TEST_F(TrackKeys, JoinMixesTheCopyIntoTheTrack) {
    at(0, 0);
    command('t', "\"c\"");
    // Both tracks have an event in beat 0, so the result shows them merged by tick, 0 before 5,
    // and the track growing from two beats to the copy's four.
    testing::set_track(song, 1, "b0 | 5:B0 0A 20 | b1 | end");
    at(1, 0);
    EXPECT_EQ(command('t', "\"j\""), "Track joined");
    EXPECT_EQ(cells(1), "b0 | 0:90 3C 64 | 5:B0 0A 20 | b1 | 96:80 3C 40 | b2 | 0:B0 07 50 | b3 | end");
    expect_sound(1);
}

// A note from beat 0 that ends in beat 5, seven beats.
constexpr const char* HELD = "b0 | 0:90 3C 64 | b1 | b2 | b3 | b4 | b5 | 10:80 3C 40 | b6 | end";

// Cursor beat 5 rounds down to 4. Two units insert 8 beats there, so 7 become 15 and the release
// moves from beat 5 to 13. Answering y closes the note at tick 191 of beat 3 and restarts it in
// beat 12; n lets it sound through the gap. Ins gives the same cells as n. Delete asks for beats 4
// to 7, finds 4 to 6 and leaves four beats.
TEST_F(TrackKeys, BeatCommandsCountInDisplayUnits) {
    struct Case {
        const char* name;
        KeyCode key;
        const char* script;
        const char* cells;  // nullptr: unchanged
        const char* message;
    } cases[] = {
        {"insert 2 units, notes cut", 'i', "\"2\" ENTER \"y\"",
         "b0 | 0:90 3C 64 | b1 | b2 | b3 | 191:80 3C 40 | b4 | b5 | b6 | b7 | b8 | b9 | b10 | b11 | b12 | 0:90 3C 40 "
         "| b13 | 10:80 3C 40 | b14 | end",
         ""},
        {"insert 1 unit, notes kept", 'i', "ENTER \"n\"",
         "b0 | 0:90 3C 64 | b1 | b2 | b3 | b4 | b5 | b6 | b7 | b8 | b9 | 10:80 3C 40 | b10 | end", ""},
        {"Esc at the question", 'i', "ENTER ESC", nullptr, ""},
        {"Esc at the count", 'i', "ESC", nullptr, ""},
        {"delete 1 unit", 'd', "ENTER", "b0 | 0:90 3C 64 | b1 | b2 | b3 | 191:80 3C 40 | end", ""},
        {"Ins inserts a unit", key::INS, "",
         "b0 | 0:90 3C 64 | b1 | b2 | b3 | b4 | b5 | b6 | b7 | b8 | b9 | 10:80 3C 40 | b10 | end", ""},
        {"Del deletes a unit", key::DEL, "", "b0 | 0:90 3C 64 | b1 | b2 | b3 | 191:80 3C 40 | end", ""},
    };
    zoom(false);  // 4 beats per cell
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloaded for each row, so an edit never reaches the next one.
        testing::set_track(song, 2, HELD);
        at(2, 5);  // the cursor beat is 4
        EXPECT_EQ(command(c.key, c.script), c.message);
        EXPECT_EQ(cells(2), c.cells ? c.cells : HELD);
        expect_sound(2);
    }
}

TEST_F(TrackKeys, BeatPromptsAndTheirFailures) {
    zoom(false);
    testing::set_track(song, 2, HELD);
    at(2, 4);
    std::string count, question;
    // The two snaps have names, and the hook uses them to sort the count prompt from the question.
    // ESC at the question leaves the track as loaded.
    keys("@snap count ENTER @snap question ESC");
    source->set_snap_hook([&](const std::string& n) { (n == "count" ? count : question) = trimmed(MESSAGE_ROW); });
    key('i');
    EXPECT_EQ(count, "Number of beats/measures to insert=1");
    EXPECT_EQ(question, "Cut notes ? (y/N)");

    EXPECT_EQ(line_while_waiting('d', "ESC"), "Number of beats/measures to delete=1");

    // Beats beyond the track's end cannot be deleted.
    at(2, 12);
    EXPECT_EQ(command('d', "ENTER"), "No more memory left to manipulate track");
    EXPECT_EQ(command(key::DEL), "Unable to delete");
    EXPECT_EQ(cells(2), HELD);
}

TEST_F(TrackKeys, NothingHappensDuringAPass) {
    song.state.pass_mode = song::PASS_RECORD;
    at(0, 0);
    keys("\"d\" ENTER");
    // Had any of these keys opened a menu or prompt, it would have read the scripted d, which must
    // still be waiting at the end.
    for (KeyCode k : {KeyCode('t'), KeyCode('i'), KeyCode('d'), key::INS, key::DEL}) key(k);
    EXPECT_EQ(cells(0), testing::TRACK0);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
    EXPECT_EQ(keyboard.wait_key(), 'd');
}

}  // namespace
}  // namespace seq::ui
