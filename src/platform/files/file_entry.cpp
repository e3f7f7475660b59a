/*
 * Each call returns 0 or the errno of its one system call; neither raises the disk-error flag.
 */
#include "platform/files/file_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {

int entry_status(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace platform::files
