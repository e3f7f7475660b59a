/*
 * Resolves a file name against a short list of data directories. The list is rebuilt from the file
 * system on each search that gets past the name as given, so nothing is cached between calls. A
 * failed search hands the name back unchanged.
 */
#include "platform/files/data_file.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace platform::files {

std::vector<std::string> data_dirs() {
    std::vector<fs::path> candidates;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Two parents up: /opt/k/bin/kol leads to /opt/k/share/kolm.
    if (!ec) candidates.push_back(self.parent_path().parent_path() / "share" / "kolm");
    candidates.emplace_back(KOLM_INSTALL_DATA_DIR);
    candidates.emplace_back(KOLM_SOURCE_DATA_DIR);
    std::vector<std::string> out;
    for (const fs::path& p : candidates) {
        const fs::path dir = p.lexically_normal();
        if (!fs::is_directory(dir, ec)) continue;
        bool seen = false;
        // Compares what the paths lead to, so a directory reached through a link is not listed
        // twice.
        for (const std::string& d : out) seen = seen || fs::equivalent(d, dir, ec);
        if (!seen) out.push_back(dir.string());
    }
    return out;
}

std::string find_data_file(const std::string& name) {
    std::error_code ec;
    const fs::path given(name);
    if (name.empty() || given.is_absolute() || fs::exists(given, ec)) return name;
    for (const std::string& dir : data_dirs()) {
        const fs::path candidate = fs::path(dir) / given;
        if (fs::exists(candidate, ec)) return candidate.string();
        // For "songs/x", songs/x is tried first, then plain x, before the next directory.
        const fs::path flat = fs::path(dir) / given.filename();
        if (fs::exists(flat, ec)) return flat.string();
    }
    return name;
}

}  // namespace platform::files
