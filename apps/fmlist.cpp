// fmlist: the instrument block of a CMF bank as a text table (or initialiser rows).
#include <cstdio>
#include <string>
#include <vector>

#include "shared/config/gnu_options.h"
#include "tools/fmconv/converters.h"

int main(int argc, char** argv) {
    if (shared::config::answer_gnu_options(argc, argv, "fmlist", tools::fmconv::fmlist_usage())) return 0;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tools::fmconv::ToolResult r = tools::fmconv::run_fmlist(args);
    std::fputs(r.message.c_str(), stdout);
    return r.status;
}
