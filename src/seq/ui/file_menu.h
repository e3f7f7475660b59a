#pragma once
// The File menu (key F, idle only): load, append, save in three formats,
// delete, rename, clear memory.
//
// Each command asks its file with ask_file_name in the music directory; the
// directory the browser was left in becomes the music directory (unless a
// load failed). The song name becomes the path loaded from (also when the load
// failed) or saved to; saving over a file keeps the old one as its backup
// first (BACKUP). A save never changes the song, and a failed one leaves the
// file on disk as it was.

#include <string>

#include "seq/ui/ui_context.h"

namespace seq::ui {

void file_menu(UiContext& c);

// The path a save proposes: the song name, taken from the music directory
// when it names no directory, with its extension made the format's (".kol"
// for a song file, ".mid" for a MIDI file) when it is the other one of those.
std::string proposed_save_path(const std::string& song_name, const std::string& music_dir, std::uint8_t format);

// The load message: "%d kolm track(s) loaded" or "%d midi track(s) loaded".
std::string load_message(int tracks, std::uint8_t type);

}  // namespace seq::ui
