#pragma once
// kolpe from its command line to its exit status: options, the description
// (compiled or loaded), the debug file, then the editor; the memory lines at
// the end of every run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/env/environment.h"

namespace patchedit::frame {

// The description memory unless KOLMARENA says otherwise.
inline constexpr std::uint64_t DEFAULT_ARENA_BYTES = 4u << 20;

// Runs kolpe; the exit status. Standard output is `out`.
int run_kolpe(const std::vector<std::string>& args, const platform::env::Environment& env, std::FILE* out);

}  // namespace patchedit::frame
