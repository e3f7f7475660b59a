#pragma once
// kolfm from its arguments to its exit status: start-up, the editor loop, exit.
//
//   options (-h: help, status 0)   the bank: default block, then -i's file
//   devices: KOLMMIDI, KOLMAUDIO/KOLMOPL unless -x   screen and keys
//   mixer 5 and 5, then -v; fm_init; MIDI input
//   loop: MIDI bytes waiting -> editor; screen; one key -> editor
//   exit: screen back, MIDI input stopped, chip reset, banner
//
// The loop never blocks on the MIDI input: it takes the bytes the port's ring
// holds and waits for a key only a few milliseconds at a time, so a note
// played on a MIDI keyboard sounds at once.

#include <string>
#include <vector>

namespace fmedit {

int run_kolfm(const std::vector<std::string>& args);

}  // namespace fmedit
