#pragma once
// Replacing an executable of the suite by its configured image, safely.
//
// The configured file is written to a temporary file beside the target and
// renamed over it (platform/files), so a failed write never loses the
// executable, and a running program keeps the old file it has open. The
// backup is a second name for the old file (TARGET.bak beside it), made
// before the rename and never over an existing one.
//
// A file that a package installed is not ours to rewrite (its checksums
// would no longer match, and a rewrite drops file capabilities): the user
// configures a copy of their own instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tools::config {

// The package that lists path among its files (in dpkg's database below
// info_dir), if any.
std::optional<std::string> owning_package(const std::string& path,
                                          const std::string& info_dir = "/var/lib/dpkg/info");

// Why path cannot be replaced by us (not writable, its directory not
// writable), or nullopt.
std::optional<std::string> replace_refusal(const std::string& path);

enum class BackupResult { made, exists, failed };
struct Backup {
    BackupResult result;
    int error = 0;  // errno when failed
};
// Keeps the file at path under backup_path: a hard link where the file system
// has them, else a copy of original (the file's bytes as read).
Backup make_exe_backup(const std::string& path, const std::string& backup_path,
                       std::span<const std::uint8_t> original);

// "kol" -> "kol.bak", beside the target.
std::string backup_path_of(const std::string& path);

}  // namespace tools::config
