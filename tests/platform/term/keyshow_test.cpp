// keyshow run headless on a key script: the lines it prints per key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "support/temp_dir.h"

namespace {

// Writes the script to a file in a fresh temporary directory, starts the real program through a
// shell with KOLMKEYS naming that file, and hands back its standard output. The directory goes
// when this returns, after the program has ended.
std::string run_keyshow(const std::string& script) {
    const kolm_test::TempDir tmp("kolm-keyshow");
    const auto& dir = tmp.path();
    std::ofstream(dir / "keys") << script;
    std::string cmd = "KOLMTERM=none KOLMKEYS=" + (dir / "keys").string() + " " + KOLM_BIN_DIR + "/keyshow";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[1024];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the program, and 0 means it exited normally with status 0.
        EXPECT_EQ(pclose(p), 0);
    }
    return out;
}

TEST(Keyshow, PrintsEachKeyAndEndsOnEsc) {
    // "b" stands after ESC and must leave no line.
    std::string out = run_keyshow("\"a\" F1 BACKSP ^BACKSP ESC \"b\"");
    EXPECT_EQ(out,
              "Press any key... and ESC to exit\n\n"
              "(DECIM):(HEXAh):[C]\n"
              "(00097):(0061h):[a]\n"
              "(00315):(013Bh):---\n"
              "(00520):(0208h):---\n"
              "(00639):(027Fh):---\n"
              "(00027):(001Bh):---\n");
}

TEST(Keyshow, EndsWhenTheScriptRunsOut) {
    // aX without quotes is one key, code 301, not two letters.
    std::string out = run_keyshow("aX");
    EXPECT_NE(out.find("(00301):(012Dh):---\n"), std::string::npos) << out;
}

}  // namespace
