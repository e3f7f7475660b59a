#pragma once
// The signals that end a full-screen program from outside (a closed
// terminal, a shutdown, Ctrl+C in the shell of a headless run): the handler
// only notes the first, and the program's loop takes it at its next key wait
// and ends in order (notes off, the work rescued, the terminal restored).
// A second signal while the first is pending ends the program at once, the
// terminal given back, so a wedged program can still be stopped.

#include <initializer_list>

namespace platform::term {

// No SA_RESTART: a waiting poll returns, so the signal is taken soon.
void install_end_signals(std::initializer_list<int> signals);
// Puts back what was there before; harmless when nothing is installed.
void remove_end_signals();
// The signal waiting to be taken, or 0.
int pending_end_signal();
// Ends the process as the signal would have, after the caller's clean-up;
// without a core dump (SIGQUIT's), which the orderly end makes worthless.
[[noreturn]] void end_by(int signal);

}  // namespace platform::term
