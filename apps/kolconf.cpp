// kolconf: makes settings permanent by writing them into an executable of the suite.
#include <filesystem>
#include <string>
#include <vector>

#include "shared/config/gnu_options.h"
#include "tools/config/kolconf_run.h"

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "kolconf", tools::config::kolconf_usage())) return 0;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    tools::config::KolconfEnv env;
    env.default_exe = ec ? std::string("kol") : (self.parent_path() / "kol").string();
    return tools::config::kolconf_main(std::vector<std::string>(argv + 1, argv + argc), env, stdout, stderr);
}
