#pragma once
// The configurator: rewrites the settings (and optionally the default FM
// bank) stored inside an executable of the suite from a settings file, or
// explains the macro lines of a settings file (-m).

#include <cstdio>
#include <string>
#include <vector>

namespace tools::config {

struct KolconfEnv {
    std::string default_exe;                        // "kol" beside the configurator
    std::string dpkg_info = "/var/lib/dpkg/info";   // where installed packages list their files
};

// Runs kolconf with its arguments (without the program name); returns the
// exit status: 0 on success or after the usage text, 1 on any failure.
int kolconf_main(const std::vector<std::string>& args, const KolconfEnv& env, std::FILE* out, std::FILE* err);

std::string kolconf_usage();

}  // namespace tools::config
