/*
 * Derives a sibling .BAK name from a path and copies the file's whole content there through
 * memory, returning false when a step fails.
 */
#include "seq/files/backup.h"

#include <cerrno>
#include <vector>

#include "platform/files/file_entry.h"
#include "platform/files/whole_file.h"

namespace seq::files {

std::string backup_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t file = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the file part belongs to a directory: a.b/song gives a.b/song.BAK, not a.BAK.
    std::string stem = dot != std::string::npos && dot >= file ? path.substr(0, dot) : path;
    return stem + ".BAK";
}

bool make_backup(const std::string& path, const shared::config::ConfigBlock& config) {
    if (config.BACKUP() == 0) return true;
    std::string bak = backup_name(path);
    // Going on would remove the source itself below, before it is read.
    if (bak == path) return true;
    if (int err = platform::files::entry_status(path)) return err == ENOENT;  // nothing to keep
    if (int err = platform::files::remove_file(bak); err != 0 && err != ENOENT) return false;
    std::vector<std::uint8_t> bytes;
    if (platform::files::read_file(path, bytes) != 0) return false;
    return platform::files::write_file_atomic(bak, bytes) == 0;
}

}  // namespace seq::files
