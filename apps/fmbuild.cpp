// fmbuild: a CMF bank from a text table of OPL2 instruments.
#include <cstdio>
#include <string>
#include <vector>

#include "shared/config/gnu_options.h"
#include "tools/fmconv/converters.h"

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "fmbuild", tools::fmconv::fmbuild_usage())) return 0;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tools::fmconv::ToolResult r = tools::fmconv::run_fmbuild(args);
    std::fputs(r.message.c_str(), stdout);
    return r.status;
}
