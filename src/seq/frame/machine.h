#pragma once
// The machine: everything between start-up and exit that touches the screen,
// the card, the clock and the FM voices, the songs named on the command line
// and the main loop. It hands back once the machine is as it was found.

namespace seq::frame {

struct Startup;

void run_machine(Startup& s);

}  // namespace seq::frame
