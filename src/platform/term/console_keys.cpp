#include "platform/term/console_keys.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/term/key_script_file.h"
#include "platform/term/scripted_keys.h"
#include "platform/term/term_restore.h"

namespace platform::term {

using shared::screen::KeyCode;
using shared::screen::NO_MORE_KEYS;

namespace {

// One keystroke from standard input. On a terminal, line editing and echo are
// off for the wait (signal keys stay on: Ctrl+C still ends the program here),
// and a signal that ends the program meanwhile still puts the modes back.
KeyCode read_stdin_key() {
    termios saved{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        arm_restore(STDIN_FILENO, saved, "");
        install_restore_handlers();
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    unsigned char byte = 0;
    ssize_t n;
    while ((n = read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (tty) {
        // TCSAFLUSH drops what is left of a multi-byte keystroke.
        disarm_restore();
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    return n == 1 ? static_cast<KeyCode>(byte) : NO_MORE_KEYS;
}

}  // namespace

ConsoleKeys::ConsoleKeys() = default;
ConsoleKeys::~ConsoleKeys() = default;

KeyCode ConsoleKeys::wait_key(const platform::env::Environment& env) {
    if (!loaded_) {
        loaded_ = true;
        std::string path, error;
        std::vector<ScriptItem> items;
        if (!load_environment_script(env.keys, path, items, error)) script_failed_ = true;
        else if (!path.empty()) script_ = std::make_unique<ScriptedKeySource>(std::move(items), nullptr);
    }
    if (script_failed_) return NO_MORE_KEYS;
    if (script_) {
        // A held directive returns to the caller between its sleeps; keep
        // waiting until a key or the script's end.
        while (!script_->script_done())
            if (script_->wait_for_key(-1)) return script_->take_key();
        // As in the session: after a script only a terminal types on.
        if (!isatty(STDIN_FILENO) || env.headless()) return NO_MORE_KEYS;
    }
    return read_stdin_key();
}

std::size_t ConsoleKeys::script_position() const { return script_ ? script_->position() : 0; }

}  // namespace platform::term
