#pragma once
// A directory entry as a whole: whether one is there, and removing it.
#include <string>

namespace platform::files {

// 0 when something stands at `path` (a link is followed), else the errno of
// the look-up (ENOENT: nothing there).
int entry_status(const std::string& path);

// Removes the file at `path`; 0, or the errno (ENOENT: there was none).
int remove_file(const std::string& path);

}  // namespace platform::files
