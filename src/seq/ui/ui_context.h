#pragma once
// UiContext: the pieces the views and the dispatcher work on, reached in one
// way. The program frame owns each of them and builds one UiContext at
// bring-up; tests build one over a headless screen and a scripted keyboard.
//
// `config` is the program's run-time ConfigBlock: colours are read from it and
// the switches of the global keys (metronome, thru, synchro, ...) are written
// into it, after which UiServices::settings_changed() tells the engine.

#include "seq/song/song.h"
#include "seq/ui/message.h"
#include "seq/ui/message_menu.h"
#include "seq/ui/prompt.h"
#include "seq/ui/status_line.h"
#include "seq/ui/ui_services.h"
#include "seq/ui/ui_state.h"
#include "shared/config/config_block.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"

namespace seq::ui {

struct UiContext {
    song::Song& song;
    UiState& ui;
    shared::config::ConfigBlock& config;
    shared::screen::Screen& screen;
    shared::screen::Keyboard& keyboard;
    Prompts& prompts;
    MessageLine& messages;
    MenuLines& menus;
    StatusLine& status;
    UiServices& services;

    int pass_mode() const { return song.state.pass_mode.load(std::memory_order_relaxed); }
    bool idle() const { return pass_mode() == song::PASS_IDLE; }
    int current_track() const { return song.state.current_track; }
    song::TrackHeader& track() { return song.slots[static_cast<std::size_t>(song.state.current_track)]; }
};

}  // namespace seq::ui
