#include "tools/config/macro_explain.h"

#include <gtest/gtest.h>

namespace tools::config {
namespace {

TEST(MacroExplain, SpellsOutEveryKindOfKey) {
    // printable, a named key, ENTER (named before ^M), a control letter, a code with no name
    EXPECT_EQ(explain_line("MACRO3 97 328 13 1 600 -1 55"),
              "MACRO3 97 328 13 1 600 -1 55\n# macro3: [a] UP ENTER ^A \n");
}

TEST(MacroExplain, ErrorsAndOtherLines) {
    EXPECT_EQ(explain_line("MACRO0 97 x -1"), "MACRO0 97 x -1\n# macro0: [a] Unable to read key.\n\n");
    std::string full = "MACRO1";
    for (int i = 0; i < 48; ++i) full += " 65";
    EXPECT_EQ(explain_line(full), full + "\n# macro1: " + [] {
        std::string s;
        for (int i = 0; i < 48; ++i) s += "[A] ";
        return s;
    }() + "Too many keys in this macro.\n\n");
    EXPECT_EQ(explain_line("TEMPO 120"), "\n");
    EXPECT_EQ(explain_line("WHAT 1"), "\nUnable to read key.\n");
    EXPECT_EQ(explain_line("# comment"), "");
}

}  // namespace
}  // namespace tools::config
