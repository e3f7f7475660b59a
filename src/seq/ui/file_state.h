#pragma once
// FilesState: what the file commands and the sysex librarian keep for the
// whole run, in the UI state.
//
// Directories are absolute paths of any length. The program never changes its
// own current directory: the browser keeps the directory it shows here and
// names are taken from it, so the start directory is where the program
// always is.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace seq::ui {

struct FilesState {
    std::string start_dir;  // current at start
    std::string music_dir;  // where song files are looked for; the browser's last directory
    std::string sysex_dir;  // where sysex files are looked for
    std::optional<std::string> sysex_home;  // SYSEXDIR, for the Sysex view's "home"
    std::uint32_t sysex_pause = 10000;      // after each sysex message, 10 us units (SYSEXPAUSE)
    std::optional<std::time_t> fixed_now;   // KOLMNOW: the date every listing line shows

    // A sysex transfer runs: the keyboard is looked at for Esc only, the
    // program is busy rather than waiting for a key.
    bool transferring = false;

    // The File view's highlighted row, the focus a short terminal keeps in sight (-1 none).
    int file_bar_row = -1;

    // The Sysex view: the current item and the first item shown.
    int sysex_current = 0;
    int sysex_first = 0;
    // What the Sysex view drew last (-1: nothing yet).
    int sysex_drawn_first = -1;
    int sysex_drawn_current = -1;
};

}  // namespace seq::ui
