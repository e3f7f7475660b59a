#pragma once
// Directories and file operations the file browser and the file commands use.
//
// Entries are read with symbolic links followed: a link to a directory lists
// as a directory, a link to a regular file as that file; anything else (a
// dangling link, a device, a socket) is left out, as are hidden entries (a name
// starting with a full stop). Names are the bytes the system gives.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

struct DirectoryEntry {
    std::string name;
    bool directory = false;
    std::uint64_t size = 0;  // bytes (regular files)
    std::time_t modified = 0;
};

// The entries of a directory, without "." and ".." and without hidden ones;
// nullopt (errno kept in `error`) when the directory cannot be read.
std::optional<std::vector<DirectoryEntry>> read_directory(const std::string& dir, int& error);

// Free space for an unprivileged user on the file system holding dir, in
// bytes (64-bit); nullopt when it cannot be asked.
std::optional<std::uint64_t> free_bytes(const std::string& dir);

// Whether path names a regular file (links followed) that opens for reading.
bool readable_file(const std::string& path);
// Whether path names a directory (links followed).
bool is_directory(const std::string& path);
// The modification time of what path names (links followed); 0 when unknown.
std::time_t modified_time(const std::string& path);

// Renames `from` to `to` without ever replacing an existing `to`: EEXIST when
// it exists. 0 or an errno value.
int rename_no_replace(const std::string& from, const std::string& to);

// The absolute form of path, taken from `base` when relative, with "." and
// ".." components and doubled slashes folded away (lexically: links are not
// resolved, so ".." leaves the directory as the user went into it).
std::string absolute_path(const std::string& base, const std::string& path);

// The directory part of a path ("/a/b" for "/a/b/c", "/" for "/c", "" for "c")
// and its last component.
std::string directory_part(const std::string& path);
std::string last_component(const std::string& path);

}  // namespace platform::files
