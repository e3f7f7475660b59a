#pragma once
// Where the shipped files are found: the demo songs, the manual and the help
// file, the banks and the patch-editor descriptions.
//
// A name is used as given when that file exists (taken from the current
// directory when relative); otherwise it is looked for in the suite's data
// directories, in this order: share/kolm beside the running program's
// directory (PREFIX/bin/../share/kolm, wherever the suite was installed or
// unpacked), the data directory of the installation the program was built
// for, and the source tree's data/ for programs run from their build tree.

#include <string>
#include <vector>

namespace platform::files {

// The data directories that exist, in search order.
std::vector<std::string> data_dirs();

// The path to open for name: name itself when it exists or is absolute,
// else the first data directory that holds a file of that name (its last
// component), else name unchanged, so that the caller's open reports it.
std::string find_data_file(const std::string& name);

}  // namespace platform::files
