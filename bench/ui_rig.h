#pragma once
// The sequencer's UI as the program wires it, on a headless screen, for the
// view benchmarks. A benchmark derives its fixture and fills the song.

#include "platform/term/scripted_keys.h"
#include "seq/song/song.h"
#include "seq/ui/display.h"
#include "seq/ui/ui.h"
#include "shared/config/config_defaults.h"

struct UiRig {
    seq::song::Song song;
    shared::config::ConfigBlock config = shared::config::shipped_config();
    shared::screen::Screen screen;
    platform::term::ScriptedKeySource keys{{}, nullptr};
    shared::screen::Keyboard keyboard{keys};
    seq::ui::UiServices services;
    seq::ui::Ui ui{song, config, screen, keyboard, services};
    seq::ui::UiState& state = ui.state;
    seq::ui::UiContext& ctx = ui.context;
    seq::ui::Display& display = ui.display;

    // Guards a result: changes with any cell of the screen.
    long checksum() const {
        long sum = 0;
        for (int i = 0; i < shared::screen::CELLS; ++i) sum = sum * 31 + screen.surface().get(i);
        return sum;
    }
};
