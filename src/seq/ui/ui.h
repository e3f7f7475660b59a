#pragma once
// Ui: kol's user interface as one object — the UI state, the message line,
// menus, prompts and status line, the display pass and the key dispatcher —
// over the song, the run-time settings, the screen and the keyboard that the
// program frame owns.
//
// The program frame holds one (Machine::ui), as the UI tests do: it draws the
// frame once at bring-up (draw_frame), runs display.display_loop() as the
// display context's task and calls dispatcher.dispatch_key() once per
// main-loop round.

#include "seq/ui/dispatch.h"
#include "seq/ui/display.h"
#include "seq/ui/macro_layer.h"
#include "seq/ui/navigation.h"
#include "seq/ui/ui_context.h"
#include "seq/ui/view_frame.h"

namespace seq::ui {

class Ui {
public:
    Ui(song::Song& song, shared::config::ConfigBlock& config, shared::screen::Screen& screen,
       shared::screen::Keyboard& keyboard, UiServices& services)
        : prompts(screen, keyboard, config),
          messages(screen, keyboard, config),
          menus(screen, config),
          status(screen, config),
          macros(config, keyboard, messages, status, [this] { return context.idle(); }),
          context{song, state, config, screen, keyboard, prompts, messages, menus, status, services},
          display(context),
          dispatcher(context) {
        apply_grid(context);
        select_track(context, true);
    }
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    UiState state;
    Prompts prompts;
    MessageLine messages;
    MenuLines menus;
    StatusLine status;
    MacroLayer macros;  // installed in the keyboard by the program (attach)
    UiContext context;
    Display display;
    Dispatcher dispatcher;
};

}  // namespace seq::ui
