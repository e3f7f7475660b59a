#pragma once
// kolpe from its command line to its exit status: options, the description
// (compiled or loaded), the debug file, then the editor; the memory lines at
// the end of every run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace patchedit::frame {

// What kolpe takes from its environment, read once by main().
struct StartupEnvironment {
    std::uint64_t arena_size = 4u << 20;  // KOLMARENA: the description memory in bytes
    std::string cache_dir;                // $XDG_CACHE_HOME/kolm: compiled files of read-only descriptions
};

// Runs kolpe; the exit status. Standard output is `out`.
int run_kolpe(const std::vector<std::string>& args, const StartupEnvironment& env, std::FILE* out);

}  // namespace patchedit::frame
