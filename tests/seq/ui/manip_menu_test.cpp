// The Manip menus from the keyboard: key scripts -> prompts, cells, messages.
#include "seq/ui/manip_menu.h"

#include <vector>

#include "dispatch_edit_fixture.h"

namespace seq::ui {
namespace {

// Each test puts cells in a track, sets the selection and runs manip_menu on a key script, then
// compares the message line and the cells. The selection is written straight into the song state.
// It counts in beats and its end is exclusive: 0 to 1 is beat 0 alone, and equal bounds select
// nothing.
class ManipKeys : public testing::EditKeysTest {
protected:
    void select(int track, int begin, int end) {
        song.state.selection.block_track = static_cast<std::uint8_t>(track);
        song.state.selection.begin_beat = static_cast<std::int16_t>(begin);
        song.state.selection.end_beat = static_cast<std::int16_t>(end);
    }
    // The menus with a script; returns the message line after them.
    std::string manip(const std::string& script) {
        keys(script);
        // 62 is the key that the split by key offers as its lower limit.
        manip_menu(ctx, random, 62);
        return trimmed(MESSAGE_ROW);
    }
    // The fixed seed makes each run draw the same numbers.
    edit::Random random{42};
};

// An empty message means that the line must be blank once the menu has returned.
struct Case {
    const char* name;
    const char* script;
    const char* message;
    const char* track0;  // nullptr: as it was
};

// Cells read as tick:status data1 data2, all but the tick in hex, and a beat has 192 ticks.
// Channel 3 turns 90 into 92, as the status counts channels from 0. Compression at 100 and 200
// halves the distance to 100: velocity 64 (40) is 36 below, so it becomes 82 (52). Time expand by
// 50 brings the controller from tick 384 to 192, which is beat 1 tick 0.
const Case kCases[] = {
    {"Esc leaves", "ESC", "", nullptr},
    {"a key that is no command leaves", "\"z\"", "", nullptr},
    {"set channel", "\"s\" \"3\" ENTER", "Channel set on selection",
     "b0 | 0:92 3C 64 | b1 | 96:82 3C 40 | b2 | 0:B2 07 50 | b3 | end"},
    {"Esc at a prompt cancels", "\"t\" ESC", "", nullptr},
    {"transpose by the default", "\"t\" ENTER", "Selection transposed",
     "b0 | 0:90 30 64 | b1 | 96:80 30 40 | b2 | 0:B0 07 50 | b3 | end"},
    {"velocity change: A", "\"v\" \"10\" ENTER ENTER ENTER ENTER", "Velocity change done",
     "b0 | 0:90 3C 6E | b1 | 96:80 3C 4A | b2 | 0:B0 07 50 | b3 | end"},
    {"compression", "\"p\" \"100\" ENTER \"200\" ENTER", "Compression done",
     "b0 | 0:90 3C 64 | b1 | 96:80 3C 52 | b2 | 0:B0 07 50 | b3 | end"},
    {"event value change", "\"e\" \"7\" ENTER \"1\" ENTER ENTER ENTER ENTER", "Event value change done",
     "b0 | 0:90 3C 64 | b1 | 96:80 3C 40 | b2 | 0:B0 07 51 | b3 | end"},
    {"a command of menu 2 from menu 1: quantize", "\"q\" ENTER ENTER ENTER", "Quantization done", nullptr},
    {"legato", "\"o\" ENTER", "Legato done", nullptr},
    {"length change by its defaults", "\"l\" ENTER ENTER ENTER", "Length change done",
     "b0 | 0:90 3C 64 | 47:80 3C 40 | b1 | b2 | 0:B0 07 50 | b3 | end"},
    {"time glide", "\"g\" \"5\" ENTER", "Time gliding done",
     "b0 | 5:90 3C 64 | b1 | 101:80 3C 40 | b2 | 5:B0 07 50 | b3 | end"},
    {"time expand", "\"x\" \"50\" ENTER", "Time expand done",
     "b0 | 0:90 3C 64 | 143:80 3C 40 | b1 | 0:B0 07 50 | b2 | b3 | end"},
    {"humanize by 0", "\"h\" \"0\" ENTER", "Humanization done", nullptr},
    {"unpedal: Esc cancels", "\"a\" ESC", "", nullptr},
    {"unpedal", "\"a\" \"n\"", "Unpedal done", nullptr},
    {"beat continuity", "\"b\"", "beat continuity ok for selection", nullptr},
    {"event renumber", "\"u\" \"7\" ENTER \"10\" ENTER", "Event renumber done",
     "b0 | 0:90 3C 64 | b1 | 96:80 3C 40 | b2 | 0:B0 0A 50 | b3 | end"},
    {"split by key: upper below lower does nothing", "\"k\" \"70\" ENTER \"60\" ENTER", "", nullptr},
    {"split by key: Esc at its menu", "\"k\" ENTER ENTER ESC", "", nullptr},
    {"split by channel", "\"c\"", "Channel splitting done", nullptr},
};

TEST_F(ManipKeys, EveryCommandFromTheKeyboard) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A split puts its result in other slots, so every slot is emptied before each case, not
        // just the one under test.
        for (int s = 0; s < song::TRACK_COUNT; ++s) {
            song.pool.run_free(s);
            song.init_slot(s);
        }
        testing::set_track(song, 0, testing::TRACK0);
        // Beats 0 to 2 hold all the events of the track.
        select(0, 0, 3);
        EXPECT_EQ(manip(c.script), c.message);
        // Cases without cells of their own also prove something: a cancelled or refused command
        // must leave the track as it was.
        EXPECT_EQ(cells(0), c.track0 ? c.track0 : testing::TRACK0);
        expect_sound(0);
    }
}

TEST_F(ManipKeys, EnterAndFullStopTurnThePages) {
    std::vector<std::string> lines;
    // Each @snap calls the hook when the script reaches it, so it catches the page shown before
    // the next key. The fourth one shows that page 3 leads back to page 1.
    keys("@snap a ENTER @snap b \".\" @snap c ENTER @snap d ESC");
    source->set_snap_hook([&](const std::string&) { lines.push_back(trimmed(MESSAGE_ROW)); });
    manip_menu(ctx, random, 60);
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Manip(1/3): setChannel transpose chgvelocity compression chgevtVal ...");
    EXPECT_EQ(lines[1], "Manip(2/3): timexpand quantize timeglide humanize legato chglen unpedal ...");
    EXPECT_EQ(lines[2], "Manip(3/3): continbeat splitkey splitchannel evtRenum ...");
    EXPECT_EQ(lines[3], lines[0]);
}

TEST_F(ManipKeys, NoSelectedBlock) {
    song.state.selection.clear();
    EXPECT_EQ(manip("\"s\""), "No selected block");
    select(1, 0, 0);  // begin == end
    EXPECT_EQ(manip("\"q\""), "No selected block");
    // The slot is emptied so that the range 0 to 4 is valid in itself and only the lack of cells
    // can cause the message.
    song.pool.run_free(2);
    song.init_slot(2);
    select(2, 0, 4);  // a track without cells
    // With a block selected, z leaves without a word; here the missing block is reported even for
    // a key that is no command.
    EXPECT_EQ(manip("\"z\""), "No selected block");
}

TEST_F(ManipKeys, FormulaPromptsShowTheirHeader) {
    testing::set_track(song, 0, testing::TRACK0);
    select(0, 0, 3);
    std::vector<std::string> lines;
    // The second snap comes after ENTER has accepted A, so it sees the prompt for B. The three
    // ENTERs left answer the remaining prompts.
    keys("\"v\" @snap a ENTER @snap b ENTER ENTER ENTER");
    source->set_snap_hook([&](const std::string&) { lines.push_back(trimmed(MESSAGE_ROW)); });
    manip_menu(ctx, random, 60);
    ASSERT_EQ(lines.size(), 2u);
    // The hex escape ends at the bracket because that is no hex digit. A digit or a letter from A
    // to F there would be read as part of it.
    EXPECT_EQ(lines[0], "v=A+(B/100*v)+(C/192*t)\xF1[0..RND]  A(-127..127)=0");
    EXPECT_EQ(lines[1], "v=A+(B/100*v)+(C/192*t)\xF1[0..RND]  B(-12700..12700%)=100");
}

TEST_F(ManipKeys, SplitByKeyStartsAtTheNoteViewKeyAndMakesTwoTracks) {
    testing::set_track(song, 0, "b0 | 0:90 3C 64 | 1:90 40 64 | 5:80 3C 00 | 6:80 40 00 | 7:B0 07 50 | end");
    // Slots 1 to 3 are emptied so that the two new tracks have known places.
    for (int s = 1; s < 4; ++s) {
        song.pool.run_free(s);
        song.init_slot(s);
    }
    select(0, 0, 1);
    std::string prompt;
    keys("\"k\" @snap a ENTER ENTER \"b\"");
    source->set_snap_hook([&](const std::string&) { prompt = trimmed(MESSAGE_ROW); });
    manip_menu(ctx, random, 62);
    EXPECT_EQ(prompt, "Lower limit key (0..127)=62");
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Note splitting done");
    // Key 40 is 64, not below the limit of 62, so this note goes to the first new track; 3C is 60
    // and goes to the second. The controller belongs to no key and is copied to both.
    EXPECT_EQ(cells(1), "b0 | 1:90 40 64 | 6:80 40 00 | 7:B0 07 50 | end");
    EXPECT_EQ(cells(2), "b0 | 0:90 3C 64 | 5:80 3C 00 | 7:B0 07 50 | end");
    EXPECT_EQ(song.state.current_track, 1);
}

TEST_F(ManipKeys, QuantizeSaysHowManyNotesKeptTheirPlace) {
    testing::set_track(song, 0, "b0 | 0:90 3C 64 | 60:80 3C 00 | 70:90 3C 50 | 90:80 3C 00 | end");
    select(0, 0, 1);
    // The note that could not be moved is counted after the usual text. The quantize case in the
    // table has no such note and ends with the plain message.
    EXPECT_EQ(manip("\"q\" ENTER ENTER ENTER"), "Quantization done - 1 note kept its place");
}

}  // namespace
}  // namespace seq::ui
