// kolpe: the sysex patch editor, driven by a description of the instrument.
#include <cstdio>
#include <string>
#include <vector>

#include "patchedit/frame/command_line.h"
#include "patchedit/frame/startup.h"
#include "platform/env/environment.h"
#include "shared/config/gnu_options.h"

int main(int argc, char** argv) {
    // Comes before the environment is read, so an answered option ends with status 0 and prints
    // none of the refusals below.
    if (shared::config::answer_gnu_options(argc, argv, "kolpe", patchedit::frame::USAGE)) return 0;
    const platform::env::Environment env = platform::env::read_environment();
    // Refusals are only reported, one stderr line each; run_kolpe is still called with the same
    // env.
    for (const std::string& r : env.refused) std::fprintf(stderr, "kolpe: %s\n", r.c_str());
    std::vector<std::string> args(argv + 1, argv + argc);
    return patchedit::frame::run_kolpe(args, env, stdout);
}
