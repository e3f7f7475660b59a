// dispatch_key: (key, state before) -> state after.
#include <functional>

#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

// Feeds single keys to the dispatcher in a known state and checks the state afterwards: view,
// switches, time display, prompts, tempo mode and song length. Tables hold most cases; keys that
// open a menu or prompt take their answers from a script. A pending redraw makes the dispatcher
// ignore keys, so several loops clear that flag before each one. The services are a fake that
// records commands and tempos, so no engine runs and a pass is just a value in the song state.
constexpr KeyCode F3 = 317, F4 = 318, F9 = 323, ALT_A = 286, ALT_E = 274, ALT_L = 294, ALT_O = 280, ALT_P = 281,
                  ALT_R = 275, ALT_S = 287, ALT_T = 276, ALT_U = 278, ALT_Z = 300, ALT_C = 302;

class Dispatch : public testing::ViewTest {
protected:
    // Draws once and lets the pending redraw finish, so the first key of each test is accepted.
    void SetUp() override {
        demo_song();
        frame();
        pass();
    }
    void playing() { song.state.pass_mode = song::PASS_PLAY; }
};

// Capital letters choose views, while a small g or v leaves the view as it is. F9 goes from Global
// to Var and then swaps Var and Full. Help stays closed during a pass, but Info and Note open.
TEST_F(Dispatch, ViewKeys) {
    struct Case {
        int from;
        KeyCode key;
        int pass;
        int to;
    } cases[] = {
        {VIEW_VAR, 'G', 0, VIEW_GLOBAL},     {VIEW_VAR, key::ESC, 0, VIEW_GLOBAL}, {VIEW_GLOBAL, 'V', 0, VIEW_VAR},
        {VIEW_GLOBAL, 'U', 0, VIEW_FULL},    {VIEW_GLOBAL, F9, 0, VIEW_VAR},        {VIEW_VAR, F9, 0, VIEW_FULL},
        {VIEW_FULL, F9, 0, VIEW_VAR},        {VIEW_GLOBAL, 'N', 0, VIEW_NOTE},      {VIEW_GLOBAL, key::F10, 1, VIEW_NOTE},
        {VIEW_GLOBAL, 'E', 0, VIEW_EVENT},   {VIEW_GLOBAL, 'I', 1, VIEW_INFO},      {VIEW_GLOBAL, 'H', 0, VIEW_HELP},
        {VIEW_GLOBAL, key::F1, 0, VIEW_HELP}, {VIEW_GLOBAL, 'H', 1, VIEW_GLOBAL},   {VIEW_GLOBAL, 'S', 0, VIEW_SYSEX},
        {VIEW_GLOBAL, 'L', 0, VIEW_LOOK},    {VIEW_GLOBAL, 'g', 0, VIEW_GLOBAL},    {VIEW_NOTE, 'v', 0, VIEW_NOTE},
        // In the Info view only Esc is global; File view keys are its own.
        {VIEW_INFO, 'G', 0, VIEW_INFO},      {VIEW_INFO, 'V', 1, VIEW_INFO},        {VIEW_FILE, 'G', 0, VIEW_FILE},
    };
    for (const Case& c : cases) {
        // The view is set directly, so each row stands alone whatever the row before it opened.
        ui.current_view = c.from;
        ui.redraw = REDRAW_NONE;
        song.state.pass_mode = c.pass;
        keys("ESC");  // for the goto menu
        key(c.key);
        EXPECT_EQ(ui.current_view, c.to) << "view " << c.from << " key " << c.key << " pass " << c.pass;
    }
}

TEST_F(Dispatch, InfoViewEscReturnsToTheViewBefore) {
    // Starts from Var because Esc leads to Global in other views; returning to Var shows that Info
    // remembers where it was opened.
    key('V');
    pass();
    key('I');
    EXPECT_EQ(ui.current_view, VIEW_INFO);
    pass();
    key(key::ESC);
    EXPECT_EQ(ui.current_view, VIEW_VAR);
}

TEST_F(Dispatch, EventViewKinds) {
    // "C" and F11 reopen the last controller used. The other kinds are numbered from 128, above
    // the controller range of 0 to 127.
    ui.last_controller = 64;
    struct Case {
        KeyCode key;
        int kind;
    } cases[] = {{'C', 64}, {key::F11, 64}, {'A', 128}, {'P', 129}, {'B', 130}, {key::F12, 130}, {'T', 131}};
    for (const Case& c : cases) {
        // Reset to a kind that no key in the table selects, so a key that fails to set it shows
        // up.
        ui.event_kind = 3;
        key(c.key);
        EXPECT_EQ(ui.current_view, VIEW_EVENT) << c.key;
        EXPECT_EQ(ui.event_kind, c.kind) << c.key;
    }
    ui.event_kind = 3;
    // Plain "E" opens the view on whatever kind was chosen last.
    key('E');
    EXPECT_EQ(ui.event_kind, 3);
}

TEST_F(Dispatch, SwitchesChangeTheSettingsAndSaySo) {
    struct Case {
        const char* name;
        KeyCode key;
        // Both functions capture by reference, so the check reads the values as the key left them.
        // An empty message means that the key must say nothing.
        std::function<void()> before;
        std::function<bool()> after;
        const char* message;
    } cases[] = {
        {"thru off", ALT_O, [&] { config.set_MIDITHRU(1); }, [&] { return config.MIDITHRU() == 0; }, "Midithru off"},
        {"thru on", ALT_O, [&] { config.set_MIDITHRU(0); }, [&] { return config.MIDITHRU() == 1; }, "Midithru on"},
        {"synchro wraps", ALT_E, [&] { config.set_SYNCHRO(4); }, [&] { return config.SYNCHRO() == 0; }, "Synchro: off"},
        {"synchro 2", ALT_E, [&] { config.set_SYNCHRO(1); }, [&] { return config.SYNCHRO() == 2; },
         "Synchro: send START/CONTINUE/STOP"},
        {"speaker", F3, [&] { config.set_METRONOME(0); }, [&] { return config.METRONOME() == 1; },
         "PC SPEAKER metronome on"},
        {"mode 2 counts as off", F3, [&] { config.set_METRONOME(2); }, [&] { return config.METRONOME() == 1; },
         "PC SPEAKER metronome on"},
        {"midi", F3, [&] { config.set_METRONOME(1); }, [&] { return config.METRONOME() == 3; }, "MIDI metronome on"},
        {"off", F3, [&] { config.set_METRONOME(3); }, [&] { return config.METRONOME() == 0; }, "metronome off"},
        {"punch", ALT_P, [&] { song.state.punch_on = false; }, [&] { return song.state.punch_on; }, "Punch on"},
        {"punch while playing", ALT_P, [&] { song.state.punch_on = false; playing(); },
         [&] { return !song.state.punch_on; }, ""},
        {"append", ALT_R, [&] { ui.record_append = false; }, [&] { return ui.record_append; }, ""},
        {"append while playing", ALT_R, [&] { ui.record_append = false; playing(); },
         [&] { return !ui.record_append; }, ""},
        {"loops", ALT_L, [&] { ui.show_loops = false; }, [&] { return ui.show_loops && ui.redraw == REDRAW_PARTS; }, ""},
        {"measures", ctrl::Z, [&] { ui.grid_flags = 0; song.state.beats_per_measure = 3; },
         [&] { return ui.grid_flags == GRID_MEASURES && ui.unit == 3 && ui.redraw == REDRAW_ALL; }, ""},
        {"step entry", ctrl::E, [&] { ui.step_entry = false; }, [&] { return ui.step_entry; }, ""},
        {"looping beat", ctrl::L, [&] { ui.grid_flags = 0; song.state.set_transport(23, 5); song.state.current_track = 1; },
         [&] { // past the end: no repetition, Drums (16) is the longest
                 // Beat 23 lies in the four-beat cell 20 to 23, so the looping beat becomes 20.
                 return song.slots[1].looping_beat == 20 && song.state.song_length == 16; },
         "Looping beat set"},
    };
    for (const Case& c : cases) {
        // Rows marked as playing leave the pass mode set, and an old message could pass for a new
        // one, so mode, redraw flag and message line are all reset before each key.
        song.state.pass_mode = song::PASS_IDLE;
        ui.redraw = REDRAW_NONE;
        messages.clear_message();
        c.before();
        key(c.key);
        EXPECT_TRUE(c.after()) << c.name;
        EXPECT_EQ(trimmed(MESSAGE_ROW), c.message) << c.name;
    }
}

TEST_F(Dispatch, TimeDisplayKeys) {
    // F4 walks the time kinds of each mode, then the modes; the chronometer goes back to beats.
    ui.time_mode = TIME_CLOCK;
    ui.time_kind = 1;
    // From mode 3, kind 1, the first F4 goes to kind 2. The next finds no further kind and moves
    // to mode 4, and after that the walk starts again at mode 0, kind 0.
    const int expect[][2] = {{3, 2}, {4, 0}, {0, 0}, {0, 1}};
    for (auto e : expect) {
        key(F4);
        EXPECT_EQ(ui.time_mode, e[0]);
        EXPECT_EQ(ui.time_kind, e[1]);
    }
    // The first letter picks the mode and the second its kind. Rows build on each other: "c" asks
    // for no kind and keeps the 1 set before it, and an unknown letter keeps both.
    struct Case {
        const char* keys;
        int mode, kind;
    } cases[] = {{"\"m\" \"r\"", 1, 2}, {"\"t\" \"t\"", 3, 1}, {"\"c\"", 4, 1}, {"\"x\"", 4, 1},
                 {"\"b\" \"q\"", 0, 0}};
    ui.time_kind = 0;
    for (const Case& c : cases) {
        keys(c.keys);
        key(ALT_U);
        EXPECT_EQ(ui.time_mode, c.mode) << c.keys;
        EXPECT_EQ(ui.time_kind, c.kind) << c.keys;
        EXPECT_EQ(trimmed(MESSAGE_ROW), "") << c.keys;
    }
}

// Later rows rely on earlier ones: the cancelled unzoom must still find 8, and switching the zap
// note off must still find 60. Off sets bit 0x80 and keeps the note in the low seven bits, so 60
// becomes 0xBC. Numbers out of range are clamped, not refused: 99 to 48 beats per measure, 300 to
// tempo 239, 99999 to beat 9998.
TEST_F(Dispatch, NumberPrompts) {
    struct Case {
        const char* name;
        KeyCode key;
        const char* keys;
        std::function<bool()> after;
    } cases[] = {
        {"signature", ALT_S, "\"3\" ENTER",
         [&] { return song.state.beats_per_measure == 3 && ui.grid_flags == GRID_MEASURES && ui.unit == 3; }},
        {"signature clamped", ALT_S, "\"99\" ENTER", [&] { return song.state.beats_per_measure == 48; }},
        {"unzoom", ALT_Z, "\"8\" ENTER",
         [&] { return song.state.unzoom == 8 && ui.grid_flags == 0 && ui.grid_step == 8; }},
        {"unzoom cancelled", ALT_Z, "\"2\" ESC", [&] { return song.state.unzoom == 8; }},
        {"initial tempo", ALT_T, "\"90\" ENTER",
         [&] { return song.state.initial_tempo == 90 && song.state.current_tempo == 90 && text(1, 47, 3) == "090"; }},
        {"tempo clamped", ALT_T, "\"300\" ENTER", [&] { return song.state.initial_tempo == 239; }},
        {"goto beat", ctrl::B, "\"123\" ENTER", [&] { return song.state.transport().beat == 123; }},
        {"goto beat clamped", ctrl::B, "\"99999\" ENTER", [&] { return song.state.transport().beat == 9998; }},
        {"goto track", ctrl::T, "\"7\" ENTER", [&] { return song.state.current_track == 7; }},
        {"countdowns", ALT_C, "\"2\" ENTER \"8\" ENTER",
         [&] { return config.record_countdown() == 2 && config.play_countdown() == 8 &&
                      trimmed(MESSAGE_ROW) == "Countdowns ok"; }},
        {"zap note", ALT_A, "\"60\" ENTER",
         [&] { return config.ZAP() == 60 && trimmed(MESSAGE_ROW) == "Keystart on"; }},
        {"zap off", ALT_A, "\"-1\" ENTER",
         [&] { return (config.ZAP() & 0x80) && (config.ZAP() & 0x7F) == 60 && trimmed(MESSAGE_ROW) == "Keystart off"; }},
    };
    for (const Case& c : cases) {
        keys(c.keys);
        key(c.key);
        EXPECT_TRUE(c.after()) << c.name;
    }
}

TEST_F(Dispatch, TempoModeDuringAPassHandsEveryChangeToTheEngine) {
    playing();
    song.state.current_tempo = 120;
    services.tempos.clear();
    // The fake engine takes each tempo at once.
    struct Engine : testing::FakeServices {};
    // F6 and F5 step by 1 and F8 and F7 by 5, so 120 goes to 121, 126, 121 and 120. The typed 90
    // replaces that, F5 gives 89 and ESC leaves the mode.
    keys("F6 F8 F7 F5 \"9\" \"0\" ENTER F5 ESC");
    struct Taking : testing::FakeServices {
        song::SongState* st;
        // Storing the tempo at once plays the engine's part, so the next key starts from the value
        // just handed over.
        void hand_tempo(int t) override {
            tempos.push_back(t);
            st->current_tempo = t;
        }
    } engine;
    engine.st = &song.state;
    // A second context shares the fixture's song, screen and prompts and differs only in its
    // services, so the fixture's own checks still apply.
    UiContext c2{song, ui, config, screen, keyboard, prompts, messages, menus, status, engine};
    Dispatcher d2{c2};
    d2.dispatch_key(ALT_T, song::PASS_PLAY);
    EXPECT_EQ(engine.tempos, (std::vector<int>{121, 126, 121, 120, 90, 89}));
    EXPECT_FALSE(ui.tempo_mode);
    EXPECT_EQ(trimmed(MESSAGE_ROW), "");
    EXPECT_EQ(attr(47, 1), config.A_TEMPO());
}

TEST_F(Dispatch, KeysWaitWhileARedrawIsPending) {
    song.state.current_track = 0;
    ui.redraw = REDRAW_PARTS;
    key('m');
    EXPECT_FALSE(song.slots[0].is_muted());
    // The first m must be dropped, not kept for later: replayed after the redraw, it would cancel
    // out with the second one and leave the track unmuted.
    pass();
    key('m');
    EXPECT_TRUE(song.slots[0].is_muted());
}

TEST_F(Dispatch, MenuKeysOpenTheirMenusAndZoomStaysTheDispatchers) {
    song.state.current_track = 0;
    struct Case {
        KeyCode key;
        const char* menu;
    } cases[] = {{'b', "Block: copy paste"}, {'t', "Track: ins del"}, {'u', "Punch: in out"}};
    for (const Case& c : cases) {
        ui.redraw = REDRAW_NONE;
        keys("@snap menu ESC");  // the menu is on the line while it waits
        std::string shown;
        source->set_snap_hook([&](const std::string&) { shown = trimmed(MESSAGE_ROW); });
        key(c.key);
        // Compares only the beginning of the line, so the rest of the menu text may change freely.
        EXPECT_EQ(shown.rfind(c.menu, 0), 0u) << c.key << ": " << shown;
    }
    ui.redraw = REDRAW_NONE;
    key('z');
    // The zoom key is handled by the dispatcher itself, so the services must see no command.
    EXPECT_TRUE(services.commands.empty());
    EXPECT_EQ(ui.grid_flags & GRID_ZOOMED, GRID_ZOOMED);
}

TEST_F(Dispatch, SongLengthFollowsTheCurrentTrack) {
    ASSERT_EQ(song.state.song_length, 16);
    song.state.current_track = 2;  // the longest: 16 beats
    // Shortened behind the dispatcher's back, so the next call has to notice it. Even a call
    // without a key does this work.
    song.slots[2].beats = 12;      // as an edit would leave it
    key(NO_KEY);
    EXPECT_EQ(song.state.song_length, 16);  // Bass still loops to 16
    // Archiving takes slot 1 out of the song length. Its loop no longer holds the length at 16,
    // and the 12 beats of slot 2 decide.
    song.slots[1].track_flags |= song::TF_ARCHIVED;
    song.state.current_track = 1;
    // Asks for a fresh computation, which also clears the flag, so the request is served once.
    ui.recompute_length = true;
    key(NO_KEY);
    EXPECT_EQ(song.state.song_length, 12);
    EXPECT_FALSE(ui.recompute_length);
}

}  // namespace
}  // namespace seq::ui
