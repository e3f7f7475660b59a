// Tempo mode (Alt+T during a pass): F5..F8 and typed values change the
// tempo while the song plays, until Esc or Space.
#include <algorithm>

#include "seq/ui/dispatch.h"

namespace seq::ui {

using namespace shared::screen;

namespace {

constexpr const char* TEMPO_MODE_TEXT = "Press ESC to exit tempo mode";

int tempo_step(KeyCode key) {
    switch (key) {
    case key::F5: return -1;
    case key::F6: return 1;
    case key::F7: return -5;
    case key::F8: return 5;
    default: return 0;
    }
}

}  // namespace

void Dispatcher::tempo_mode() {
    UiState& ui = c_.ui;
    song::SongState& st = c_.song.state;
    const std::uint8_t info = c_.config.A_MSINFO();
    ui.tempo_mode = true;
    c_.status.highlight_tempo(true);
    c_.messages.show_message(TEMPO_MODE_TEXT, MESSAGE_KEEP, info);
    for (;;) {
        const int tempo = st.current_tempo.load(std::memory_order_relaxed);
        c_.status.show_tempo(tempo);
        // wait_key hands control to the display between tries and sleeps, never spins.
        KeyCode k = c_.keyboard.wait_key();
        if (k == key::ESC || k == ' ' || k == NO_MORE_KEYS) break;
        if (int step = tempo_step(k)) {
            c_.services.hand_tempo(std::clamp(tempo + step, song::TEMPO_MIN, song::TEMPO_MAX));
        } else if ((k >= '0' && k <= '9') || k == key::ENTER) {
            int value = tempo;
            c_.screen.clear_line(MESSAGE_ROW);
            if (c_.prompts.edit_number("Value (1..239)=", value, song::TEMPO_MIN, song::TEMPO_MAX,
                                       k == key::ENTER ? NO_KEY : k, 0) == NUMBER_STORED)
                c_.services.hand_tempo(value);
            c_.messages.show_message(TEMPO_MODE_TEXT, MESSAGE_KEEP, info);
        }
    }
    c_.messages.clear_message();
    c_.status.highlight_tempo(false);
    ui.tempo_mode = false;
}

}  // namespace seq::ui
