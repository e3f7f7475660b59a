// The main loop of the command context: one key per round to the dispatcher,
// passes on SPACE and Ctrl+R, the automatic start, sysex and quit, and the
// exit question. A round with no key sleeps until a key comes or the display
// is due again, so an idle program uses no CPU to speak of.
#include "seq/frame/main_loop.h"

#include "seq/frame/machine.h"
#include "seq/frame/startup.h"

namespace seq::frame {

using shared::config::AUTO_PASSED;
using shared::config::AUTO_QUIT;
using shared::config::AUTO_START;
using shared::config::AUTO_SYSEX;
using shared::screen::KeyCode;
using shared::screen::NO_KEY;
using shared::screen::NO_MORE_KEYS;

KeyCode Machine::next_key(KeyCode last) {
    if (last == KEY_ALT_X) return last;
    KeyCode key = read_key_now();
    if (key != NO_KEY) return key;
    // No key now: sleep until one comes or the display is due. When input has
    // ended for good the round still sleeps, so a headless pass never spins.
    pause_for_key();
    if (d.term->keyboard().input_ended()) return NO_MORE_KEYS;
    return read_key_now();
}

KeyCode Machine::ask_on_message_line(const char* question) {
    ui.messages.clear_message();
    screen.set_pos(ui::TEXT_FIRST_COLUMN, ui::MESSAGE_ROW);
    screen.set_current_attr(s.config.A_MSINFO());
    const KeyCode answer = ui.prompts.ask_key(question);
    ui.messages.clear_message();
    return answer;
}

bool Machine::ask_exit() { return ask_on_message_line(EXIT_QUESTION) == 'Y'; }

void Machine::main_loop() {
    KeyCode key = NO_KEY;
    for (;;) {
        // The current track takes live input.
        pass.record_track = song.state.current_track;
        rt.set_record_track(pass.record_track);

        // The key to the views; SPACE and Ctrl+R start a pass.
        if (key != NO_MORE_KEYS) dispatch(key);
        if (rt.live.zap_raised()) {
            key = KEY_SPACE;
            rt.live.lower_zap();
        }
        if ((key == KEY_SPACE || key == KEY_CTRL_R) && ui.state.current_view != ui::VIEW_INFO) key = start_pass(key);

        // Notes played thru on the track left behind are released.
        if (song.state.current_track != last_track) {
            rt.release_thru_notes(last_track);
            last_track = song.state.current_track;
        }

        // The display, then the next key (none: -1).
        yield_to_display();
        key = next_key(key);

        // The automatic actions, one per round.
        std::uint8_t autos = s.config.AUTO();
        if (autos & AUTO_SYSEX) {
            s.config.set_AUTO(autos & static_cast<std::uint8_t>(~AUTO_SYSEX));
            key = KEY_CTRL_S;
        } else if (autos & AUTO_START) {
            s.config.set_AUTO(autos & static_cast<std::uint8_t>(~AUTO_START));
            clock.wait_units(AUTOSTART_WAIT);
            key = KEY_SPACE;
        }

        // A key clears the message of the last one; the busy glyph stops.
        if (key >= 0 && ui.messages.message_pending()) ui.messages.clear_message();
        ui.messages.settle_busy();
        report_device_failures();

        // The ways out.
        if (key == KEY_ALT_X) {
            if (ask_exit()) break;
            key = NO_KEY;
        }
        autos = s.config.AUTO();
        if ((autos & AUTO_PASSED) && (autos & AUTO_QUIT)) break;
        // No key will ever come again (a finished script, no terminal).
        if (key == NO_MORE_KEYS && !(autos & (AUTO_START | AUTO_SYSEX))) break;
    }
    // The display context ends in shut_down().
}

}  // namespace seq::frame
