#pragma once
// The way out on SIGHUP, SIGTERM, SIGINT and SIGQUIT (a closed terminal, a
// shutdown, Ctrl+C or Ctrl+\ in the shell of a headless run).
//
// The handler only notes the signal; the command context takes it at its next
// hand-over to the display (at most one key-wait interval later) and ends the
// program in order there: notes off on every synth, the song written to a
// rescue file beside it when it changed, KOLMSAVE, the terminal restored.
// A second signal while the first is still pending ends the program at once
// (terminal restored), so a wedged program can still be stopped.

#include <cstdint>
#include <string>
#include <vector>

namespace seq::frame {

// The signals kol ends by in order (platform/term/end_signals.h). Inside the
// full screen Ctrl+C is a key: a SIGINT comes from outside (Ctrl+C in the
// shell of a headless run, kill -INT) and must not leave notes hanging
// either; SIGQUIT the same, a core dump being worth less than the notes and
// the take.
void install_end_signals();

// Whether a song whose image is `now` differs from both what was loaded or
// saved last (`baseline`) and the file at `path` on disk.
bool song_changed(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& baseline,
                  const std::string& path);

// The notice for a rescue file newer than the song at `song_path` (the work
// a closed window saved): "NAME.rescue.kol is newer than NAME.kol: load it to
// recover your work"; empty when there is none, or it is older.
std::string rescue_notice(const std::string& song_path);

}  // namespace seq::frame
