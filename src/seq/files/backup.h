#pragma once
// Keeping the previous version of a file before it is overwritten.

#include <string>

#include "shared/config/config_block.h"

namespace seq::files {

// The backup name of a path: the extension of its file part (from the last
// full stop) replaced by ".BAK", or ".BAK" added to a name without one.
std::string backup_name(const std::string& path);

// With BACKUP on, the file at path is kept under backup_name(path),
// replacing an older backup. Succeeds at once when BACKUP is 0, when the
// backup name equals the path, or when there is no file to keep.
//
// The old file is copied to the backup name rather than renamed, so that
// until the new content has been written in its place the file at path
// stays whole, however the caller then writes it (a hard link would share
// the content with a file rewritten in place).
bool make_backup(const std::string& path, const shared::config::ConfigBlock& config);

}  // namespace seq::files
