/*
 * Blocks until standard input gives one byte or ends, taking a terminal out of line mode and echo
 * meanwhile and then restoring its saved settings.
 */
#include "seq/frame/startup_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace seq::frame {

void wait_console_key() {
    unsigned char byte = 0;
    termios saved{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // A signal may interrupt the read; that alone is retried.
    while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace seq::frame
