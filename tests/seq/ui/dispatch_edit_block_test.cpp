// The Block menu from the keyboard: key sequences -> cells and messages.
#include <vector>

#include "dispatch_edit_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Sends Block menu keys through the dispatcher and compares the resulting cells, selection,
// message line and redraw flag with literal text. The table test replays lists of steps against
// freshly loaded tracks. Each step puts the cursor somewhere, presses one key and lets the menu
// read its answers from a key script. The later tests check one subject each: highlighting,
// rounding to the display unit, the menu line, the lock during a pass and clearing the buffer.
// Selection and buffer live in the song, so steps within a test build on each other.
constexpr KeyCode ALT_F1 = key::ALT_F1, ALT_F2 = key::ALT_F1 + 1, ALT_F3 = key::ALT_F1 + 2,
                  ALT_F4 = key::ALT_F1 + 3, ALT_F5 = key::ALT_F1 + 4, ALT_F6 = key::ALT_F1 + 5;

class BlockKeys : public testing::EditKeysTest {};

// Every step places the cursor, even where the command goes by the selection: the copy steps stand
// on beat 0 and still copy the marked beats.
struct Step {
    int track, beat;     // the cursor before the key
    KeyCode key;
    // Quoted text is typed letter by letter and ENTER or ESC is one key, so "p2" ENTER picks paste
    // and answers its repeat prompt with 2. The Alt keys skip the menu, so their script holds
    // prompt answers at most.
    const char* script;  // what the key's menu and prompts read
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* message;  // the message line after the last step
    const char* track0;   // nullptr: as it was
    const char* track1;
};

// Selects beats 1..2 of track 0 through the menu, then copies it.
std::vector<Step> copy_1_2(std::vector<Step> then) {
    // The end mark is exclusive: begin on beat 1 and end on beat 3 select beats 1 and 2.
    std::vector<Step> s{{0, 1, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"c\""}};
    s.insert(s.end(), then.begin(), then.end());
    return s;
}

// A block that starts inside a held note gets its own note-on. Beat 1 of track 0 holds just the
// release at tick 96, so its copy begins with 0:90 3C 40. Pasting two beats twice at beat 1 of the
// two-beat track gives 2 + 4 = 6 beats, the old beat 1 becoming beat 5. Cut and delete close the
// held note at tick 191 of beat 0 and leave two beats; wipe closes it the same way but keeps all
// four.
const Case kCases[] = {
    {"copy then paste twice", copy_1_2({{1, 1, 'b', "\"p2\" ENTER"}}), "Block pasted", nullptr,
     "b0 | b1 | 0:90 3C 40 | 96:80 3C 40 | b2 | 0:B0 07 50 | b3 | 0:90 3C 40 | 96:80 3C 40 | b4 | 0:B0 07 50 | b5 | "
     "end"},
    {"the same by Alt+F1, F2, F4 and F5", {{0, 1, ALT_F1, ""}, {0, 3, ALT_F2, ""}, {0, 0, ALT_F4, ""},
                                            {1, 1, ALT_F5, "\"2\" ENTER"}},
     "Block pasted", nullptr,
     "b0 | b1 | 0:90 3C 40 | 96:80 3C 40 | b2 | 0:B0 07 50 | b3 | 0:90 3C 40 | 96:80 3C 40 | b4 | 0:B0 07 50 | b5 | "
     "end"},
    {"Enter keeps the repeat of 1", copy_1_2({{1, 2, 'b', "\"p\" ENTER"}}), "Block pasted", nullptr,
     "b0 | b1 | b2 | 0:90 3C 40 | 96:80 3C 40 | b3 | 0:B0 07 50 | end"},
    {"Esc at the repeat prompt pastes nothing", copy_1_2({{1, 1, 'b', "\"p\" ESC"}}), "", nullptr, nullptr},
    {"a capital letter chooses too", {{0, 2, 'b', "\"B\""}, {0, 3, 'b', "\"E\""}, {0, 0, 'b', "\"C\""}},
     "Block copied", nullptr, nullptr},
    {"a key that is no entry leaves the menu", {{0, 0, 'b', "\"x\""}}, "", nullptr, nullptr},
    {"zero, then copy", {{0, 1, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"z\""}, {0, 0, 'b', "\"c\""}},
     "No selected block", nullptr, nullptr},
    {"paste with the buffer empty", {{1, 0, 'b', "\"p\" ENTER"}}, "Buffer empty", nullptr, nullptr},
    {"cut by Alt+F3 cuts the held note", {{0, 1, ALT_F1, ""}, {0, 3, ALT_F2, ""}, {0, 0, ALT_F3, ""}}, "Block cut",
     "b0 | 0:90 3C 64 | 191:80 3C 40 | b1 | end", nullptr},
    {"delete", {{0, 1, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"d\""}}, "Block deleted",
     "b0 | 0:90 3C 64 | 191:80 3C 40 | b1 | end", nullptr},
    {"wipe", {{0, 1, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"w\""}}, "Block wiped",
     "b0 | 0:90 3C 64 | 191:80 3C 40 | b1 | b2 | b3 | end", nullptr},
    {"join twice keeps the track's length",
     {{0, 2, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"c\""}, {1, 0, 'b', "\"j2\" ENTER"}}, "Block joined",
     nullptr, "b0 | 0:B0 07 50 | b1 | 0:B0 07 50 | end"},
    {"paste over by Alt+F6",
     {{0, 2, 'b', "\"b\""}, {0, 3, 'b', "\"e\""}, {0, 0, 'b', "\"c\""}, {1, 1, ALT_F6, "ENTER"}},
     "Block pasted over", nullptr, "b0 | b1 | 0:B0 07 50 | end"},
    {"delete with nothing selected", {{0, 0, 'b', "\"d\""}}, "No selected block", nullptr, nullptr},
    {"wipe with nothing selected", {{0, 0, 'b', "\"w\""}}, "No selected block", nullptr, nullptr},
};

TEST_F(BlockKeys, KeySequencesEditTheTracksAndSaySo) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testing::set_track(song, 0, testing::TRACK0);
        testing::set_track(song, 1, testing::TRACK1);
        // Without this and the cleared buffer, the rows that expect "No selected block" or "Buffer
        // empty" would find what an earlier row left behind.
        song.state.selection.clear();
        edit::clear_buffer(song);
        std::string message;
        for (const Step& s : c.steps) {
            at(s.track, s.beat);
            // Overwritten by each step, so the comparison after the loop sees the last message
            // alone.
            message = command(s.key, s.script);
            // Every command redraws the view; a cancelled one changes nothing.
            EXPECT_EQ(ui.redraw, message.empty() ? REDRAW_NONE : REDRAW_PARTS) << "key " << s.key;
            pass();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(cells(0), c.track0 ? c.track0 : testing::TRACK0);
        EXPECT_EQ(cells(1), c.track1 ? c.track1 : testing::TRACK1);
        // Both tracks are checked even when one was edited: the track must pass check_track and no
        // note may lack its partner.
        expect_sound(0);
        expect_sound(1);
    }
}

TEST_F(BlockKeys, TheViewShowsTheSelectionAndThePasteAfterItsRedraw) {
    at(0, 1);
    command('b', "\"b\"");
    pass();
    at(0, 3);
    command('b', "\"e\"");
    pass();
    const int row = track_row(0);
    // Grid cells start at column 31 with one beat per cell, so column 31 + n is beat n. Beat 3
    // carries the end mark and stays unhighlighted.
    EXPECT_NE(attr(31 + 0, row), config.A_GSEL());
    EXPECT_EQ(attr(31 + 1, row), config.A_GSEL());
    EXPECT_EQ(attr(31 + 2, row), config.A_GSEL());
    EXPECT_NE(attr(31 + 3, row), config.A_GSEL());

    command('b', "\"c\"");
    pass();
    // Beat 2 is the end of the two-beat track, so this paste appends.
    at(1, 2);
    EXPECT_EQ(grid(1).substr(0, 3), "--|");
    command('b', "\"p\" ENTER");
    pass();
    EXPECT_EQ(grid(1).substr(0, 5), "--\xFE\xFE|");  // two beats with events, then the end
}

// The selection steps run on from each other, so each expected range derives from the one before.
TEST_F(BlockKeys, SelectionCommandsFollowTheCursorAndTheDisplayUnit) {
    zoom(false);  // 4 beats per cell
    at(0, 6);
    EXPECT_EQ(command('b', "\"b\""), "Block begin marked");
    EXPECT_EQ(selection().begin_beat, 4);  // rounded down to the cell
    // Beat 9 lies in the cell of beats 8 to 11. The end takes that cell's first beat, which leaves
    // beats 4 to 7 selected.
    at(0, 9);
    EXPECT_EQ(command('b', "\"e\""), "Block end marked");
    EXPECT_EQ(selection().end_beat, 8);

    // Glide moves the begin to the cursor's cell, 13 down to 12, and keeps the length of 8 - 4 = 4
    // beats, hence the end at 16.
    at(1, 13);
    EXPECT_EQ(command('b', "\"g\""), "Block glided");
    EXPECT_EQ(selection().block_track, 1);
    EXPECT_EQ(selection().begin_beat, 12);
    EXPECT_EQ(selection().end_beat, 16);

    // Only the track changes here; the cursor's beat 0 does not move the begin from 12.
    at(0, 0);
    EXPECT_EQ(command('b', "\"t\""), "Block translated to track");
    EXPECT_EQ(selection().block_track, 0);
    EXPECT_EQ(selection().begin_beat, 12);

    // The size prompt offers the length in cells and counts in cells.
    std::string prompt;
    // The snap item fires the hook while the size prompt waits. The 3 then replaces the offered 1,
    // and 3 cells of 4 beats from beat 12 end at 24.
    keys("\"s\" @snap size \"3\" ENTER");
    source->set_snap_hook([&](const std::string&) { prompt = trimmed(MESSAGE_ROW); });
    ui.redraw = REDRAW_NONE;
    key('b');
    EXPECT_EQ(prompt, "Size of block=1");
    EXPECT_EQ(selection().end_beat, 24);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");  // the size says nothing

    EXPECT_EQ(command('b', "\"z\""), "Block to zero");
    EXPECT_EQ(selection().begin_beat, song::BlockSelection::CLEARED_BEGIN);
    EXPECT_EQ(selection().end_beat, song::BlockSelection::CLEARED_END);
}

TEST_F(BlockKeys, TheMenuMarksItsKeyWhileItWaitsAndManipGoesToItsMenus) {
    std::string menu;
    int marked = 0;
    keys("@snap menu \"m\"");
    // Text and mark must be taken while the menu waits, because both are gone once it closes.
    source->set_snap_hook([&](const std::string&) {
        menu = trimmed(MESSAGE_ROW);
        marked = menus.marked_column(COMMAND_MENU_LINE);
    });
    ui.redraw = REDRAW_NONE;
    key('b');
    EXPECT_EQ(menu, "Block: copy paste kut over join del wipe - beg end zero glide size trk - manip");
    EXPECT_EQ(text(47, marked, 1), "b");
    EXPECT_EQ(menus.marked_column(COMMAND_MENU_LINE), 0);
    // The m is not handled by the Block menu itself but passed on to the services, which record it
    // here.
    EXPECT_EQ(services.commands, std::vector<KeyCode>{'m'});
}

TEST_F(BlockKeys, NothingHappensDuringAPass) {
    testing::set_track(song, 0, testing::TRACK0);
    // A valid selection is set directly, since with none a delete would leave the cells alone even
    // if the menu did open.
    song.state.selection.block_track = 0;
    song.state.selection.begin_beat = 1;
    song.state.selection.end_beat = 3;
    song.state.pass_mode = song::PASS_PLAY;
    // The menu does not open: its letters stay unread.
    keys("\"d\"");
    key('b');
    key(ALT_F3);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
    EXPECT_EQ(cells(0), testing::TRACK0);
    // The scripted d is still the next key, which shows that no menu read it.
    EXPECT_EQ(keyboard.wait_key(), 'd');
}

TEST_F(BlockKeys, CtrlWClearsTheBufferWhenIdle) {
    at(0, 2);
    command('b', "\"b\"");
    at(0, 3);
    command('b', "\"e\"");
    command('b', "\"c\"");
    ASSERT_TRUE(edit::clipboard_filled(song));
    song.state.pass_mode = song::PASS_PLAY;
    // During a pass the key is refused and the copied block survives; the same key clears it once
    // the mode is idle.
    command(ctrl::W);
    EXPECT_TRUE(edit::clipboard_filled(song));
    song.state.pass_mode = song::PASS_IDLE;
    EXPECT_EQ(command(ctrl::W), "Buffer cleared in memory");
    EXPECT_FALSE(edit::clipboard_filled(song));
    at(1, 0);
    EXPECT_EQ(command('b', "\"p\" ENTER"), "Buffer empty");
}

}  // namespace
}  // namespace seq::ui
