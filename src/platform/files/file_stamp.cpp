/*
 * Takes a file's identity and version from a single stat call, and asks the kernel about directory
 * permissions.
 */
#include "platform/files/file_stamp.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

std::optional<FileStamp> file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.regular = S_ISREG(st.st_mode);
    return s;
}

bool directory_writable(const std::string& dir) {
    // Creating an entry needs search permission besides write; an empty dir means the current
    // directory.
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform::files
