/*
 * Moves songs between disk and memory as whole file images. Loading reads the file into a byte
 * vector, picks a reader from its first bytes and hands back that reader's result with the opened
 * path added. Saving runs the other way: the image is built from the song, the backup is made if
 * asked for, and the file is written last.
 */
#include "seq/files/song_loader.h"

#include <cerrno>
#include <cstring>

#include "platform/files/whole_file.h"
#include "seq/files/backup.h"
#include "seq/files/midi_file.h"
#include "seq/files/midi_file_read.h"
#include "seq/files/midi_file_write.h"
#include "seq/files/song_file.h"
#include "seq/files/song_file_read.h"
#include "seq/files/song_file_write.h"

namespace seq::files {

const char* load_message(LoadStatus status) {
    switch (status) {
    case LoadStatus::ok: return "";
    case LoadStatus::cannot_open: return "Unable to open file";
    case LoadStatus::unknown_type: return "Unknown file type";
    case LoadStatus::loading_error: return "Loading error";
    }
    return "";
}

std::string load_error_text(const LoadResult& r) {
    std::string text = load_message(r.status);
    // Offset and reason are added only to a loading error that has a reason: offset 20 with "bad
    // cell" reads "Loading error at byte 20: bad cell".
    if (r.status == LoadStatus::loading_error && !r.error_reason.empty())
        text += " at byte " + std::to_string(r.error_offset) + ": " + r.error_reason;
    return text;
}

LoadResult load_song_image(std::span<const std::uint8_t> image, bool append, song::Song& song,
                           shared::config::ConfigBlock& config) {
    // The size is tested first because memcmp reads four bytes; a shorter image falls through to
    // unknown_type with the song untouched.
    if (image.size() >= 4 && std::memcmp(image.data(), SONG_MAGIC, 4) == 0)
        return read_song_file(image, song, config, append);
    if (image.size() >= 4 && std::memcmp(image.data(), MIDI_HEADER_ID, 4) == 0)
        return read_midi_file(image, song, append);
    LoadResult r;
    r.status = LoadStatus::unknown_type;
    return r;
}

LoadResult load_song(const std::string& music_directory, const std::string& path, bool append,
                     song::Song& song, shared::config::ConfigBlock& config) {
    std::vector<std::uint8_t> image;
    std::string opened = path;
    int e = path.empty() ? ENOENT : platform::files::read_file(path, image);
    // Only a bare name gets this second try: "a.song" with directory "songs" becomes
    // "songs/a.song", while a path with a slash in it keeps its first error.
    if (e != 0 && path.find('/') == std::string::npos && !path.empty() && !music_directory.empty()) {
        opened = music_directory + (music_directory.back() == '/' ? "" : "/") + path;
        e = platform::files::read_file(opened, image);
    }
    if (e != 0) {
        LoadResult r;
        r.status = LoadStatus::cannot_open;
        r.path = path;
        return r;
    }
    LoadResult r = load_song_image(image, append, song, config);
    r.path = opened;
    return r;
}

std::vector<std::uint8_t> song_image(const song::Song& song, const shared::config::ConfigBlock& config,
                                     std::uint8_t type) {
    switch (type) {
    case song::SAVE_SMF0: return write_midi_file(song, 0);
    case song::SAVE_SMF1: return write_midi_file(song, 1);
    default: return write_song_file(song, config);
    }
}

bool save_song(const std::string& path, std::uint8_t type, const song::Song& song,
               const shared::config::ConfigBlock& config, bool backup) {
    if (path.empty()) return false;
    std::vector<std::uint8_t> image = song_image(song, config, type);
    // The image is already complete here, and a failed backup returns before path is written.
    if (backup && !make_backup(path, config)) return false;
    return platform::files::write_file_atomic(path, image) == 0;
}

}  // namespace seq::files
