/*
 * Holds one set of terminal settings for the process and puts it back at exit, on a signal or on
 * request. g_armed guards g_state: arming sets the flag after the state is filled, and restoring
 * clears it first, so the first way out does the work and later ones find nothing to do.
 */
#include "platform/term/term_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform::term {
namespace {

constexpr std::size_t UNDO_CAPACITY = 256;

struct RestoreState {
    int fd = -1;
    termios saved{};
    char undo[UNDO_CAPACITY] = {};
    std::size_t undo_length = 0;
};

RestoreState g_state;
std::atomic<bool> g_armed{false};

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];
// Same index as SIGNALS, so on_signal can find the handler it took the place of.
struct sigaction g_previous[SIGNAL_COUNT];

void on_signal(int sig, siginfo_t* info, void* context) {
    restore_terminal();
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (SIGNALS[i] != sig) continue;
        const struct sigaction& prev = g_previous[i];
        // The flag tells which of the two handler forms the earlier action holds.
        if (prev.sa_flags & SA_SIGINFO) {
            if (prev.sa_sigaction) {
                prev.sa_sigaction(sig, info, context);
                return;
            }
        } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
            prev.sa_handler(sig);
            return;
        } else if (prev.sa_handler == SIG_IGN) {
            return;
        }
    }
    // No earlier handler: the default action, as if we had never been here.
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one is delivered after the return
    // and the default action takes it.
    raise(sig);
}

void restore_at_exit() { restore_terminal(); }

}  // namespace

void arm_restore(int fd, const termios& saved, std::string_view undo_bytes) {
    // A signal that lands while the state is being filled finds nothing to restore.
    g_armed.store(false);
    g_state.fd = fd;
    g_state.saved = saved;
    g_state.undo_length = std::min(undo_bytes.size(), UNDO_CAPACITY - 1);
    std::memcpy(g_state.undo, undo_bytes.data(), g_state.undo_length);
    g_armed.store(true);
}

void disarm_restore() { g_armed.store(false); }

void restore_terminal() {
    if (!g_armed.exchange(false)) return;
    std::size_t done = 0;
    while (done < g_state.undo_length) {
        ssize_t n = write(g_state.fd, g_state.undo + done, g_state.undo_length - done);
        // A failed write gives up on the undo bytes, but the modes below are still restored.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // TCSAFLUSH drops unread input, so leftover keys do not reach the next reader of the terminal.
    tcsetattr(g_state.fd, TCSAFLUSH, &g_state.saved);
}

void install_restore_handlers() {
    static std::atomic<bool> installed{false};
    // A second pass would store on_signal as its own earlier handler and make it call itself.
    if (installed.exchange(true)) return;
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction sa{};
        sa.sa_sigaction = on_signal;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGNALS[i], &sa, &g_previous[i]);
    }
    std::atexit(restore_at_exit);
}

bool make_input_raw(int fd, termios* saved) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    if (saved) *saved = t;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    t.c_cflag |= CS8;
    // A read returns as soon as one byte is there, with no timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSAFLUSH, &t) == 0;
}

}  // namespace platform::term
