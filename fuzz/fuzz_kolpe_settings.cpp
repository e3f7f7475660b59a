// kolpe's settings file reader and its patch-file capture on arbitrary bytes,
// applied to a description with every kind of value: no crash, no read out
// of bounds, and the description stays sound.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "patchedit/lang/check.h"
#include "patchedit/lang/compiler.h"
#include "patchedit/transfer/capture.h"
#include "patchedit/transfer/patch_io.h"

namespace {
const char* const DESC =
    "LISTDEF &l\n0 \"a\"\nLISTEND\n"
    "EDITOR \"fuzz\"\nPAGE &p \"P\" \"\"\nBOX &b &p \"B\" 0 0 20d 10d \"\"\n"
    "NUM &n &b \"N\" -5 5 0 1 \"\"\nSTRING &s &b \"S\" 'A' 'Z' 4 \"ABCD\" \"\"\n"
    "CHOICE &c &b \"C\" &l 0 0 0 1 5 \"\"\nTABLE/N &t &b \"T\" &n 2 3 0 7F 0 1 \"\"\n"
    "BUFFER &w 5 \"\"\nGLOBAL &g +(&n,1) \"\"\nOUT &m 1\n"
    "SAVE &sv &b \"V\" 8 \"x\" &m \"\"\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace patchedit;
    static lang::Description base = [] {
        lang::Description d;
        d.arena.size = 1u << 20;
        d.reset();
        lang::CompileLog log;
        if (lang::compile_description_text(DESC, "/nonexistent/fuzz.txt", d, log) < 0) std::abort();
        return d;
    }();
    lang::Description d = base;
    transfer::settings_apply(d, std::span(data, size));
    if (!lang::check_description(d).empty()) std::abort();
    if (size >= 4) {
        auto c = transfer::Capture::prepare(data[0] % 4, data[1] % 4 - 1, data[2] % 16, data[3] % 32, 1u << 16);
        if (c) {
            for (std::size_t i = 4; i < size; ++i)
                if (c->step(data[i])) break;
            std::vector<lang::Value> words(7);
            transfer::decode_capture(c->area(), c->segment(), static_cast<char>("ekrn"[data[0] % 4]), words);
        }
    }
    return 0;
}
