#pragma once
// The way out of kolfm on SIGHUP, SIGTERM and SIGINT (a closed terminal, a
// shutdown, Ctrl+C in the shell of a headless run).
//
// The handler only notes the signal; the editor loop takes it within one key
// wait and ends in order: the FM voices silenced, a changed bank written to a
// rescue file beside the output file, the terminal restored, and the signal's
// own ending. A second signal while the first is pending ends the program at
// once (terminal restored), so a wedged program can still be stopped.

#include <string>

namespace fmedit {

void install_end_signals();
void remove_end_signals();
// The signal waiting to be taken, or 0.
int pending_end_signal();
// Ends the process as the signal would have (after the caller's clean-up).
[[noreturn]] void end_by(int signal);

// Where a changed bank goes when the program is ended from outside:
// "bank.cmf" -> "bank.rescue.cmf", "x" -> "x.rescue.cmf".
std::string rescue_path(const std::string& output);

}  // namespace fmedit
