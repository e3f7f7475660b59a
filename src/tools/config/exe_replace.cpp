#include "tools/config/exe_replace.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/files/whole_file.h"

namespace fs = std::filesystem;

namespace tools::config {

std::optional<std::string> owning_package(const std::string& path, const std::string& info_dir) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const fs::path canonical = fs::weakly_canonical(path, ec);
    fs::directory_iterator it(info_dir, ec);
    if (ec) return std::nullopt;
    for (const fs::directory_entry& entry : it) {
        if (entry.path().extension() != ".list") continue;
        std::ifstream list(entry.path());
        for (std::string line; std::getline(list, line);) {
            if (line.empty() || line[0] != '/') continue;
            if (line == absolute.string() || line == canonical.string()) {
                std::string package = entry.path().stem().string();
                // "name:arch.list" for multi-arch packages
                if (const auto colon = package.find(':'); colon != std::string::npos) package.resize(colon);
                return package;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> replace_refusal(const std::string& path) {
    if (access(path.c_str(), W_OK) != 0) return path + " is not writable";
    std::error_code ec;
    fs::path dir = fs::absolute(path, ec).parent_path();
    if (access(dir.c_str(), W_OK | X_OK) != 0) return "its directory " + dir.string() + " is not writable";
    return std::nullopt;
}

Backup make_exe_backup(const std::string& path, const std::string& backup_path,
                       std::span<const std::uint8_t> original) {
    if (link(path.c_str(), backup_path.c_str()) == 0) return {BackupResult::made};
    const int err = errno;
    if (err == EEXIST) return {BackupResult::exists, err};
    // File systems without hard links: a copy, but still never over a file.
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK) return {BackupResult::failed, err};
    std::error_code ec;
    if (fs::exists(fs::symlink_status(backup_path, ec))) return {BackupResult::exists, EEXIST};
    if (const int w = platform::files::write_file_atomic(backup_path, original); w != 0)
        return {BackupResult::failed, w};
    return {BackupResult::made};
}

std::string backup_path_of(const std::string& path) { return path + ".bak"; }

}  // namespace tools::config
