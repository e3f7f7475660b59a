/*
 * Registers the ending signals, tells whether a song has work not yet on disk, and words the
 * notice for a newer rescue file.
 */
#include "seq/frame/rescue.h"

#include <csignal>
#include <filesystem>

#include "seq/frame/song_names.h"

#include "platform/files/whole_file.h"
#include "platform/term/end_signals.h"

namespace seq::frame {

void install_end_signals() { platform::term::install_end_signals({SIGHUP, SIGTERM, SIGINT, SIGQUIT}); }

bool song_changed(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& baseline,
                  const std::string& path) {
    if (now == baseline) return false;
    std::vector<std::uint8_t> disk;
    // The disk is read only when the baseline differs; an empty path or a failed read counts as
    // changed.
    if (!path.empty() && platform::files::read_file(path, disk) == 0 && disk == now) return false;
    return true;
}

std::string rescue_notice(const std::string& song_path) {
    namespace fs = std::filesystem;
    if (song_path.empty()) return "";
    const fs::path song(song_path), rescue(rescue_name(song_path));
    // Two codes, since a successful second call would clear the first one's error. A missing file
    // gives no notice, nor do equal times.
    std::error_code a, b;
    const auto song_time = fs::last_write_time(song, a);
    const auto rescue_time = fs::last_write_time(rescue, b);
    if (a || b || rescue_time <= song_time) return "";
    return rescue.filename().string() + " is newer than " + song.filename().string() +
           ": load it to recover your work";
}

}  // namespace seq::frame
