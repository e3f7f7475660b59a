/*
 * Wraps the POSIX calls for listing, querying and renaming files, and takes paths apart as plain
 * text. The functions share no state. Listing and renaming report failures as codes passed through
 * disk_error_from, while the queries fold a failure into nullopt, false or 0. The path helpers at
 * the end never touch the disk, so they also work for names that do not exist.
 */
#include "platform/files/directory.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files/disk_error.h"

namespace platform::files {

// On success error is 0 and the entries stand in the order readdir gave them, unsorted. An entry
// whose fstatat fails is skipped without failing the listing.
std::optional<std::vector<DirectoryEntry>> read_directory(const std::string& dir, int& error) {
    error = 0;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        error = disk_error_from(errno);
        return std::nullopt;
    }
    std::vector<DirectoryEntry> out;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;  // ".", "..", hidden
        struct stat st;
        const std::string name = e->d_name;
        // Relative to the open directory: no path walk per entry.
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0) continue;
        DirectoryEntry entry;
        entry.name = name;
        if (S_ISDIR(st.st_mode)) {
            entry.directory = true;
        } else if (S_ISREG(st.st_mode)) {
            entry.size = static_cast<std::uint64_t>(st.st_size);
        } else {
            continue;
        }
        entry.modified = st.st_mtime;
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

std::optional<std::uint64_t> free_bytes(const std::string& dir) {
    struct statvfs s;
    if (::statvfs(dir.c_str(), &s) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for the superuser, and it counts in units of f_frsize.
    // Widening both first keeps the product in 64 bits.
    return static_cast<std::uint64_t>(s.f_bavail) * static_cast<std::uint64_t>(s.f_frsize);
}

bool readable_file(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(path.c_str(), R_OK) == 0;
}

std::time_t modified_time(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two codes lead to the fallback; others, such as EEXIST, are the final answer.
    if (errno != EINVAL && errno != ENOSYS) return disk_error_from(errno);
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return disk_error_from(errno);
    // Between link and unlink the file has both names. If the old one cannot be removed, the new
    // one is taken away again, and errno is saved first because that second unlink may overwrite
    // it.
    if (::unlink(from.c_str()) != 0) {
        const int e = errno;
        ::unlink(to.c_str());
        return disk_error_from(e);
    }
    return 0;
}

// Base "/a/b" with "../c//d" gives "/a/b/../c//d": b is popped by "..", the empty part is dropped,
// and the result is "/a/c/d". A ".." at the root has nothing to pop and is ignored.
std::string absolute_path(const std::string& base, const std::string& path) {
    const std::string whole = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t slash = whole.find('/', at);
        if (slash == std::string::npos) slash = whole.size();
        const std::string part = whole.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string directory_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A trailing slash gives an empty component: "/a/b/" splits into "/a/b" and "".
std::string last_component(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform::files
