#pragma once
// File names on a case-sensitive system, for names the user did not type.
//
// Names the user types keep their case. Names that come from stored files
// (a song's sysex list, a description) were written on a system that folded
// case and used drive letters and backslashes, so they are mapped and, when
// the exact name does not exist, looked up ignoring ASCII case.

#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// "C:\SYSEX\X.SYX" -> "/SYSEX/X.SYX", "SUB\A.SYX" -> "SUB/A.SYX": the drive
// prefix (a letter and a colon) is dropped and backslashes become slashes.
// Anything else is returned unchanged.
std::string map_dos_path(std::string_view stored);

// Path of an existing entry that matches path, component by component,
// exactly where possible and otherwise ignoring ASCII case (the first match
// in byte order when several differ only in case). Relative paths are taken
// from the current directory and returned relative. nullopt when nothing
// matches.
std::optional<std::string> find_case_insensitive(const std::string& path);

// The path to open for a name read from a stored file: the DOS form mapped,
// then taken relative to base_dir when it is relative and base_dir is not
// empty, and looked up case-insensitively. When nothing matches, the mapped
// path (under base_dir) is returned so that the caller's open reports the
// failure.
std::string resolve_stored_name(std::string_view stored, const std::string& base_dir);

}  // namespace platform::files
