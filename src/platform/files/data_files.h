#pragma once
// The files the suite ships (the manual, the help file, song-note templates,
// banks): where a program finds them when it is started from anywhere.
//
// A name is looked for as given (absolute, or from the current directory),
// then in the data directories: the one installed beside the programs
// (<bin>/../share/kolm), the installation prefix's, and the source tree's
// data/ folder, so a program run from its build tree finds them too.

#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// The data directories that exist, in the order they are searched.
std::vector<std::string> data_directories();

// The path of `name`: as given when that exists, else its last component in
// the first data directory that holds it. nullopt when none does.
std::optional<std::string> find_data_file(const std::string& name);

}  // namespace platform::files
