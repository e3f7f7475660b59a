// The dispatcher's requests reaching the real engine through EngineServices.
#include <gtest/gtest.h>

#include <thread>

#include "support/engine_fixture.h"
#include "platform/term/scripted_keys.h"
#include "seq/ui/dispatch.h"
#include "seq/ui/ui_state.h"
#include "seq/ui/engine_services.h"
#include "shared/config/config_defaults.h"

namespace seq::ui {
namespace {

using namespace std::chrono_literals;
using engine::testing::Stepping;

// Connects a dispatcher to the real engine, so that keys change what playback does and not just
// the song. During a pass, a mute or tempo key leaves a request and waits until the engine takes
// it or the pass ends. The tests therefore either step playback alongside the key or run the key
// on a second thread and end the pass under it. The last test needs no pass, as it only compares
// engine settings with the switches.
class DispatchEngine : public engine::testing::EngineBench {
protected:
    // Each track holds one note from beat 0 to beat 2, with its own pitch and channel, so the
    // output tells which track a message came from. The view counts as drawn and no redraw is
    // pending, since keys are ignored while one is.
    void SetUp() override {
        engine::testing::fill_track(song, 0, 4, {{0, 0, 0x90, 60, 100}, {2, 0, 0x80, 60, 0}}, 1);
        engine::testing::fill_track(song, 1, 4, {{0, 0, 0x91, 61, 100}, {2, 0, 0x81, 61, 0}}, 2);
        ui.drawn.view = VIEW_GLOBAL;
        ui.redraw = REDRAW_NONE;
    }
    // The pass mode is read at the moment of the key, so one helper serves idle and running tests.
    void on(int track, shared::screen::KeyCode k) {
        song.state.current_track = track;
        ui.redraw = REDRAW_NONE;
        ui.drawn.track = track;
        dispatcher.dispatch_key(k, song.state.pass_mode.load());
    }

    // Members are built in the order of declaration, and the later ones take references to the
    // earlier ones, with the context and the dispatcher last. Keep that order when adding one.
    shared::config::ConfigBlock config = shared::config::shipped_config();
    shared::screen::Screen screen;
    platform::term::ScriptedKeySource keys{{}, nullptr};
    shared::screen::Keyboard keyboard{keys};
    Prompts prompts{screen, keyboard, config};
    MessageLine messages{screen, keyboard, config};
    MenuLines menus{screen, config};
    StatusLine status{screen, config};
    UiState ui;
    EngineServices services{rt, out, song, config, nullptr};
    UiContext ctx{song, ui, config, screen, keyboard, prompts, messages, menus, status, services};
    Dispatcher dispatcher{ctx};
};

TEST_F(DispatchEngine, MuteAndSoloDuringAPassReachTheEntries) {
    start_pass(0);
    // Tick 5 of beat 0 lies after the note-on and well before the release in beat 2, so the note
    // is sounding when the mute arrives.
    run_to(0, 5);
    // Drops the note-on already sent, so the output checked below holds the release alone.
    out.clear();
    {
        // Playback has to advance while the key waits for it. The block ends the stepping before
        // the results are read.
        Stepping timer(rt.playback);
        on(0, 'm');
    }
    EXPECT_TRUE(song.playlist[0].is_muted());
    EXPECT_EQ(out.bare(), std::vector<std::string>{"M 80 3C 64"}) << "the muted track's note is released";
    {
        Stepping timer(rt.playback);
        on(0, 'm');  // unmuted again
        on(1, 's');  // solo on track 1: track 0's entry muted, its slot not
    }
    // Solo mutes the other track's playlist entry and leaves the slot's own mute flag alone, so
    // ending the solo can restore the entry.
    EXPECT_TRUE(song.playlist[0].is_muted());
    EXPECT_FALSE(song.slots[0].is_muted());
    EXPECT_FALSE(song.playlist[1].is_muted());
    {
        Stepping timer(rt.playback);
        on(1, 's');  // the solo ends
    }
    EXPECT_FALSE(song.playlist[0].is_muted());
    stop_pass();
}

TEST_F(DispatchEngine, WaitForTheEngineEndsWithThePass) {
    start_pass(0);  // the engine serves requests, but no tick comes
    std::atomic<bool> returned{false};
    // The key blocks until the engine answers, so it needs a thread of its own while this one
    // watches and then ends the pass.
    std::thread foreground([&] {
        on(0, 'm');
        returned = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load()) << "waits for the engine to take the change";
    // The end of the pass releases the wait, so it has to come before the join, which would
    // otherwise never return.
    rt.playback.end();
    foreground.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(rt.requests.entry_pending.load()) << "an unserved change is withdrawn";
    // Only the request is withdrawn; the mute itself stays in the song.
    EXPECT_TRUE(song.slots[0].is_muted());
    song.state.pass_mode = song::PASS_IDLE;
}

// Alt+T during a pass opens tempo mode; F6 hands the next tempo to the engine.
TEST_F(DispatchEngine, TempoHandOverEndsWithThePass) {
    std::vector<platform::term::ScriptItem> script;
    platform::term::ScriptError error;
    // F6 raises the tempo by one, 120 to 121, and ESC is there to leave tempo mode once the wait
    // is over.
    ASSERT_TRUE(platform::term::parse_key_script("F6 ESC", script, error)) << error.message;
    platform::term::ScriptedKeySource tempo_keys{std::move(script), nullptr};
    keyboard.set_source(tempo_keys);
    song.state.current_tempo = 120;
    start_pass(0);  // the engine serves requests, but no tick comes
    std::atomic<bool> returned{false};
    std::thread foreground([&] {
        on(0, 276);  // Alt+T
        returned = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load()) << "waits for the engine to take the tempo";
    EXPECT_EQ(static_cast<int>(rt.requests.tempo.load()), 121);
    rt.playback.end();
    // Polls for up to 200 times 10 ms, about two seconds, so a wait that does not end fails the
    // test instead of hanging it in the join.
    for (int i = 0; i < 200 && !returned.load(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(returned.load()) << "the end of the pass ends the wait";
    if (!returned.load()) {  // take the request as the engine would, so the thread can end
        rt.requests.tempo.store(0);
        rt.requests.acknowledge();
    }
    foreground.join();
    EXPECT_EQ(static_cast<int>(rt.requests.tempo.load()), 0) << "an unserved hand-over is withdrawn";
    // The new tempo remains the current one although the engine never took the request.
    EXPECT_EQ(song.state.current_tempo.load(), 121);
    song.state.pass_mode = song::PASS_IDLE;
}

// The Var view's settings during a pass: an initial volume goes out at once
// and to every track on the channel; notes filtered out fall silent.
TEST_F(DispatchEngine, VarViewChangesReachThePassAtOnce) {
    engine::testing::fill_track(song, 2, 4, {}, 1);  // a second track on channel 1
    ui.current_view = ui.drawn.view = VIEW_VAR;
    song.slots[0].initial_volume = 100;
    start_pass(0);
    run_to(0, 5);
    out.clear();
    {
        Stepping timer(rt.playback);
        ui.var_column = 5;
        on(0, shared::screen::key::F8);  // volume +10
        ui.var_column = 12;
        on(0, '+');  // filters on
        ui.var_column = 13;
        on(0, '+');  // the notes filtered out
    }
    EXPECT_EQ(song.slots[0].initial_volume, 110);
    EXPECT_EQ(song.slots[2].initial_volume, 110) << "the channel's other track shares the instrument";
    EXPECT_EQ(song.playlist[song.slots[2].play_index].initial_volume, 110);
    EXPECT_EQ(song.playlist[song.slots[0].play_index].filters, song::FILTERS_ON | 0x01);
    const std::vector<std::string> want = {"M B0 07 6E", "M 80 3C 64"};
    EXPECT_EQ(out.bare(), want) << "the controller at once, then the filtered note released";
    stop_pass();
}

TEST_F(DispatchEngine, SwitchesReachTheEngineSettings) {
    // The starting value is fixed, so that one toggle must give off, and the result is read from
    // the engine's settings rather than from the configuration.
    config.set_MIDITHRU(1);
    on(0, 280);  // Alt+O
    EXPECT_FALSE(rt.settings.thru_on());
    on(0, 317);  // F3: speaker metronome
    EXPECT_EQ(rt.settings.metronome.load(), engine::METRO_SPEAKER);
}

}  // namespace
}  // namespace seq::ui
