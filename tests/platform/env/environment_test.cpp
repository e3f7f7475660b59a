// The one reader of the environment: every variable lands in its field, an
// empty value counts as unset (BLASTER's still counts as given), a number
// that does not read is refused by name.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/env/environment.h"

namespace platform::env {
namespace {

// Stands in for the process environment: a name not in the map gives nullptr, the answer getenv
// gives for an unset variable, and an empty value gives a pointer to an empty string. The pointers
// reach into the caller's map, a temporary that is gone after the call, so the returned fields
// must own their text.
Environment read(const std::map<std::string, std::string>& vars) {
    return read_environment([&vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    });
}

TEST(Environment, EveryVariableLandsInItsField) {
    // The values all differ, so a variable stored in another one's field fails a comparison below.
    const Environment e = read({{"KOLMMIDI", "raw:/dev/x"}, {"KOLMAUDIO", "wav:a.wav"}, {"KOLMOPL", "fast"},
                                {"KOLMTERM", "bright"}, {"KOLMKEYS", "k"}, {"KOLMSCREEN", "d"}, {"KOLMESC", "300"},
                                {"TERM", "xterm-256color"}, {"BLASTER", "A220 T6"}, {"MUSICDIR", "m"},
                                {"SYSEXDIR", "s"}, {"KOLMHELP", "h"}, {"KOLMSAVE", "out.kol"}, {"KOLMPOOL", "100000"},
                                {"KOLMSEED", "42"}, {"KOLMCFGDUMP", "cfg"}});
    EXPECT_EQ(e.midi, "raw:/dev/x");
    EXPECT_EQ(e.audio, "wav:a.wav");
    EXPECT_EQ(e.opl, "fast");
    EXPECT_EQ(e.term_mode, "bright");
    EXPECT_FALSE(e.headless());
    EXPECT_EQ(e.keys, "k");
    EXPECT_EQ(e.screen_dir, "d");
    EXPECT_EQ(e.esc, "300");
    EXPECT_EQ(e.term, "xterm-256color");
    EXPECT_EQ(e.blaster, "A220 T6");
    EXPECT_EQ(e.music_dir, "m");
    EXPECT_EQ(e.sysex_dir, "s");
    EXPECT_EQ(e.help_file, "h");
    EXPECT_EQ(e.save_file, "out.kol");
    EXPECT_EQ(e.pool_bytes, 100000u);
    EXPECT_EQ(e.seed, 42u);
    EXPECT_EQ(e.config_dump, "cfg");
    EXPECT_TRUE(e.refused.empty());
}

TEST(Environment, EmptyCountsAsUnsetButBlasterIsGiven) {
    const Environment e = read({{"KOLMMIDI", ""}, {"MUSICDIR", ""}, {"KOLMPOOL", ""}, {"BLASTER", ""},
                                {"KOLMTERM", "none"}});
    EXPECT_TRUE(e.midi.empty());
    EXPECT_FALSE(e.music_dir);
    EXPECT_FALSE(e.pool_bytes);
    // Given but empty still compares equal to a string, while the unset BLASTER further down tests
    // false.
    EXPECT_EQ(e.blaster, "");
    EXPECT_TRUE(e.headless());
    EXPECT_FALSE(read({}).blaster);
    EXPECT_TRUE(read({}).refused.empty());
}

TEST(Environment, NumbersThatDoNotReadAreRefusedByName) {
    // One value has no digits and the other has a sign; both fields stay unset rather than
    // becoming 0 or a wrapped number.
    const Environment e = read({{"KOLMPOOL", "lots"}, {"KOLMSEED", "-1"}});
    EXPECT_FALSE(e.pool_bytes);
    EXPECT_FALSE(e.seed);
    // Comparing the whole vector also fixes the order of the refusals, KOLMPOOL before KOLMSEED.
    EXPECT_EQ(e.refused, (std::vector<std::string>{"KOLMPOOL=lots: not a decimal number in range, ignored",
                                                   "KOLMSEED=-1: not a decimal number in range, ignored"}));
}

}  // namespace
}  // namespace platform::env
