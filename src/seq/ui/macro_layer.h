#pragma once
// MacroLayer: the keyboard macros, inside read_key.
//
// Every key kol reads passes through filter(): it may be recorded into a
// macro, replaced by the next word of a playing macro, or swallowed (NO_KEY).
// The ten macros are the ConfigBlock's MACRO0..MACRO9 words, so a configured
// set is there at start-up and a loaded song may bring its own.
//
//   Ctrl+K d   record macro d (0..9), keys executed as they are typed
//   Alt+K d    record macro d silently: the keys are stored, not executed
//   Ctrl+K / Alt+K while recording   end the recording (the closing -1)
//   Ctrl+K c   clear every macro        Ctrl+K s   write "macros.cfg" (idle only)
//   Alt+0..Alt+9   play the macro; inside it another macro key plays that
//                  one in its place (one level: deeper macro keys are keys)
//
// Macro n is words n*48 .. n*48+47: at most 47 keys and the -1. Playing never
// reads past a macro's 48th word, so a macro that lost its -1 ends there
// instead of running into the next one.

#include <functional>
#include <string>

#include "shared/config/config_block.h"
#include "shared/screen/keyboard.h"

namespace seq::ui {

class StatusLine;
class MessageLine;

class MacroLayer {
public:
    // `idle` tells whether no pass runs (saving is refused during a pass).
    MacroLayer(shared::config::ConfigBlock& config, shared::screen::Keyboard& keyboard, MessageLine& messages,
               StatusLine& status, std::function<bool()> idle)
        : config_(config), keyboard_(keyboard), messages_(messages), status_(status), idle_(std::move(idle)) {}

    // Installs the layer in the keyboard's read_key.
    void attach();

    // The layer: a raw key (NO_KEY while a macro plays) in, the key to act on out.
    shared::screen::KeyCode filter(shared::screen::KeyCode raw);
    bool pending() const { return playing_ >= 0; }

    void clear_macros();
    // Writes "macros.cfg" in `dir` (the current directory when empty).
    bool save_macros(const std::string& dir = "");

    // The status line's macro field: the digit recorded, else the digit
    // played, else a full stop; a question mark while the command key waits.
    void show_macro_state();

    int recording() const { return recording_; }
    int playing() const { return playing_; }

private:
    static int macro_of(shared::screen::KeyCode key);
    void command(bool silent_key);
    shared::screen::KeyCode ask_command_key();
    void store(shared::screen::KeyCode key);
    // The next word of macro m at index (advanced), -1 at the macro's end.
    shared::screen::KeyCode next_word(int m, int& index);

    shared::config::ConfigBlock& config_;
    shared::screen::Keyboard& keyboard_;
    MessageLine& messages_;
    StatusLine& status_;
    std::function<bool()> idle_;

    int recording_ = -1;
    int record_index_ = 0;  // word within the macro being recorded
    bool silent_ = false;
    int playing_ = -1;
    int macro_index_ = 0;
    int nested_ = -1;
    int nested_index_ = 0;
    bool asking_ = false;
};

}  // namespace seq::ui
