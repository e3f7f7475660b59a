#pragma once
// The two options every program of the suite answers before its own:
// --help prints the program's help text, --version its name and version;
// both end the program with status 0.

#include <cstdio>
#include <string_view>

#include "shared/config/banner.h"

namespace shared::config {

// True when argv holds --help or --version (before a lone "--"); the answer
// has then been printed to out.
inline bool answer_gnu_options(int argc, char** argv, std::string_view program, std::string_view help,
                               std::FILE* out = stdout) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") return false;
        if (a == "--help") {
            std::fwrite(help.data(), 1, help.size(), out);
            return true;
        }
        if (a == "--version") {
            std::fprintf(out, "%.*s (%s) %s\n", static_cast<int>(program.size()), program.data(), SUITE_NAME,
                         SUITE_VERSION);
            return true;
        }
    }
    return false;
}

}  // namespace shared::config
