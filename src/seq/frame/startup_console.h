#pragma once
// The one key read before the screen exists (the -i information block).

namespace seq::frame {

// Waits for one key: on a terminal one keystroke without echo; otherwise one
// byte of standard input, returning at once at end of input.
void wait_console_key();

}  // namespace seq::frame
