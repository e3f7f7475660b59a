/*
 * Finds shipped files by trying the name as given and then its last component in each data
 * directory. The directories come from the running program's own location and from up to two paths
 * fixed at build time. Only regular files count as found, and an empty optional tells the caller
 * that none was.
 */
#include "platform/files/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace platform::files {
namespace {

namespace fs = std::filesystem;

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string program_directory() {
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return fs::path(std::string(buf, static_cast<std::size_t>(n))).parent_path().string();
}

}  // namespace

std::vector<std::string> data_directories() {
    std::vector<std::string> candidates;
    if (const std::string bin = program_directory(); !bin.empty())
        candidates.push_back((fs::path(bin).parent_path() / "share" / "kolm").string());
#ifdef KOLM_INSTALL_DATA_DIR
    candidates.push_back(KOLM_INSTALL_DATA_DIR);
#endif
#ifdef KOLM_SOURCE_DATA_DIR
    candidates.push_back(KOLM_SOURCE_DATA_DIR);
#endif
    std::vector<std::string> out;
    // Duplicates are told by spelling alone; the first one keeps its place in the search order.
    for (const std::string& d : candidates)
        if (is_dir(d) && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    return out;
}

std::optional<std::string> find_data_file(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (is_file(name)) return name;
    const std::string leaf = fs::path(name).filename().string();
    // A name ending in a slash, such as "docs/", has no last component to look for.
    if (leaf.empty()) return std::nullopt;
    for (const std::string& d : data_directories()) {
        const std::string p = (fs::path(d) / leaf).string();
        if (is_file(p)) return p;
    }
    return std::nullopt;
}

}  // namespace platform::files
