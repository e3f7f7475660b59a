#pragma once
// Putting the terminal back, on every way out.
//
// The terminal's saved modes and the bytes that undo what we switched on
// (keyboard protocols, alternate screen, cursor) are kept in static storage,
// so restore_terminal() can run from a signal handler: it only calls write()
// and tcsetattr(), both async-signal-safe, and does its work once.
//
// install_restore_handlers() catches SIGINT, SIGTERM, SIGHUP, SIGQUIT and the
// crash signals: it restores the terminal, then hands the signal to the handler
// that was installed before (or, with none, lets the default action run). A
// program that installs its own handlers later calls restore_terminal() from
// them. An atexit handler covers exit() without a closed session.

#include <string_view>

struct termios;

namespace platform::term {

// Remembers the modes to restore on fd and the bytes to write before that.
// The bytes are cut at 255.
void arm_restore(int fd, const termios& saved, std::string_view undo_bytes);
// Forgets them (after an orderly close).
void disarm_restore();
// Writes the undo bytes and restores the modes, once. Async-signal-safe.
void restore_terminal();
// Installs the signal and exit handlers (once per process).
void install_restore_handlers();

// Raw input: no line editing, no echo, no signal keys, no flow control, so
// Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q and Ctrl+V reach the program as keys.
// Output processing stays on. Returns false when fd is no terminal.
bool make_input_raw(int fd, termios* saved);

}  // namespace platform::term
