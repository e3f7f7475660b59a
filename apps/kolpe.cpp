// kolpe: the sysex patch editor, driven by a description of the instrument.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "patchedit/frame/startup.h"

int main(int argc, char** argv) {
    patchedit::frame::StartupEnvironment env;
    if (const char* a = std::getenv("KOLMARENA")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(a, &end, 10);
        if (end && *end == '\0' && v > 0) env.arena_size = v;
    }
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') env.cache_dir = std::string(x) + "/kolm";
    else if (const char* h = std::getenv("HOME"); h && *h == '/') env.cache_dir = std::string(h) + "/.cache/kolm";
    std::vector<std::string> args(argv + 1, argv + argc);
    return patchedit::frame::run_kolpe(args, env, stdout);
}
