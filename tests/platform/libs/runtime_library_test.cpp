#include "platform/libs/runtime_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/libs/alsa_library.h"
#include "platform/libs/fluid_library.h"
#include "platform/libs/jack_library.h"
#include "platform/libs/opl_library.h"
#include "platform/libs/sndfile_library.h"

namespace {

using platform::libs::open_library;
using platform::libs::Symbols;

// What is missing is said by name: the library, with the package to
// install, or the first function it lacks.
TEST(RuntimeLibrary, AMissingLibraryOrFunctionIsNamed) {
    bool filled = false;
    EXPECT_EQ(open_library({"libkolm-none.so.7", "libkolm-none.so"}, "kolm-none", [&](Symbols&) { filled = true; }),
              "cannot load libkolm-none.so.7 (install kolm-none)");
    EXPECT_FALSE(filled);

    void (*fn)() = nullptr;
    int (*found)(const char*) = nullptr;
    EXPECT_EQ(open_library({"libkolm-none.so.7", "libc.so.6"}, "libc6",
                           [&](Symbols& s) {
                               s.resolve(fn, "kolm_no_such_function");
                               s.resolve(found, "puts");
                               s.resolve(fn, "kolm_another_missing_one");
                           }),
              "libc.so.6 lacks kolm_no_such_function");
    EXPECT_NE(found, nullptr);
    found = nullptr;
    EXPECT_EQ(open_library({"libc.so.6"}, "libc6", [&](Symbols& s) { s.resolve(found, "puts"); }), "");
    EXPECT_NE(found, nullptr);
}

// The build machine has every library the programs open: each table loads
// whole under the name the build found (a wrong SONAME or a function the
// installed version lacks shows here, not on a user's first JACK session).
TEST(RuntimeLibrary, EveryTableLoadsWhole) {
    std::string error;
    EXPECT_NE(platform::libs::jack_library(error), nullptr) << error;
    EXPECT_NE(platform::libs::alsa_library(error), nullptr) << error;
    EXPECT_NE(platform::libs::sndfile_library(error), nullptr) << error;
    EXPECT_NE(platform::libs::opl_library(error), nullptr) << error;
    EXPECT_NE(platform::libs::fluid_library(error), nullptr) << error;
    EXPECT_NE(platform::libs::jack().jack_client_open, nullptr);
    EXPECT_NE(platform::libs::opl_emulators().OPL3_Reset, nullptr);
}

// None of them is linked into a program: a start that needs none of them
// (-x, the console tools) never loads them.
TEST(RuntimeLibrary, NoProgramLinksTheLibrariesItOpensWhenUsed) {
    for (const char* program : {"kol", "kolfm", "kolpe", "kolrender", "kolconf", "kolhelp", "keyshow"}) {
        const std::string path = std::string(KOLM_BIN_DIR) + "/" + program;
        FILE* p = ::popen(("objdump -p '" + path + "' 2>/dev/null").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string dump;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) dump.append(buf, n);
        ::pclose(p);
        if (dump.find("NEEDED") == std::string::npos) {
            ADD_FAILURE() << path << ": no dynamic section read (not built?)";
            continue;
        }
        for (const char* lib : {"libjack", "libasound", "libsndfile", "libadplug", "libfluidsynth"})
            EXPECT_EQ(dump.find(std::string("NEEDED               ") + lib), std::string::npos) << program << " links " << lib;
    }
}

}  // namespace
