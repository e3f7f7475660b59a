#pragma once
// Compiles description text written to a private directory, for the tests.

#include <string>

#include "support/temp_dir.h"
#include "patchedit/lang/compiler.h"
#include "patchedit/lang/description.h"

namespace kolm_test {

struct Compiled {
    patchedit::lang::Description d;
    patchedit::lang::CompileLog log;
    int status = 0;
};

inline void compile_text(Compiled& c, const std::string& text, const TempDir& dir,
                         std::uint64_t arena = 1u << 20) {
    c.d.arena.size = arena;
    c.d.reset();
    const std::string path = dir.write("desc.txt", text);
    c.status = patchedit::lang::compile_description(path, c.d, c.log);
}

// The last line of the compile messages, with the directory left out.
inline std::string last_message(const Compiled& c, const TempDir& dir) {
    std::string out = c.log.out;
    for (std::size_t p; (p = out.find(dir.str() + "/")) != std::string::npos;) out.erase(p, dir.str().size() + 1);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    const std::size_t lf = out.rfind('\n');
    return lf == std::string::npos ? out : out.substr(lf + 1);
}

}  // namespace kolm_test
