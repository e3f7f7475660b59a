#pragma once
// What identifies a file and its version: device and inode (the same file
// under two names), the full modification time and the size.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::files {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t size = 0;
    bool regular = false;
    bool same_file(const FileStamp& o) const { return device == o.device && inode == o.inode; }
    bool same_version(const FileStamp& o) const { return mtime_ns == o.mtime_ns && size == o.size; }
};

// The stamp of the file at path (following symbolic links); nullopt when it
// does not exist or cannot be examined.
std::optional<FileStamp> file_stamp(const std::string& path);

// Whether a new file can be created in the directory dir.
bool directory_writable(const std::string& dir);

}  // namespace platform::files
