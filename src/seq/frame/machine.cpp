#include "seq/frame/machine.h"

#include "seq/frame/startup.h"

namespace seq::frame {

// Bring-up, the command-line songs, the main loop and shutdown come here; the
// song files are taken in order with s.next_song_file().
void run_machine(Startup& s) { (void)s; }

}  // namespace seq::frame
