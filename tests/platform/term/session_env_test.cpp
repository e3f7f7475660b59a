// The session's own variables: a value it cannot use is said, with what it
// does instead; good values pass without a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/term/term_session.h"

namespace platform::term {
namespace {

TEST(SessionEnvironment, RefusedValuesAreSaid) {
    struct Case {
        const char* esc;
        const char* term;
        std::vector<std::string> warnings;
    } cases[] = {
        {"300", "none", {}},
        {"", "none", {}},
        {"abc", "none", {"KOLMESC=abc: not a number of milliseconds from 1 to 2000, 25 used"}},
        {"0", "none", {"KOLMESC=0: not a number of milliseconds from 1 to 2000, 25 used"}},
        {"99999999999999999999", "none",
         {"KOLMESC=99999999999999999999: not a number of milliseconds from 1 to 2000, 2000 used"}},
        {"25ms", "nonee", {"KOLMESC=25ms: not a number of milliseconds from 1 to 2000, 25 used",
                           "KOLMTERM=nonee: unknown value (none, bright), ignored"}},
    };
    for (const Case& c : cases) {
        // An unknown KOLMTERM reads a terminal: only where the runner has none.
        if (std::string(c.term) != "none" && isatty(STDIN_FILENO)) continue;
        platform::env::Environment env;
        env.esc = c.esc;
        env.term_mode = c.term;
        std::string error;
        auto session = TermSession::open(nullptr, env, {}, error);
        ASSERT_TRUE(session) << error;
        EXPECT_EQ(session->warnings(), c.warnings) << "KOLMESC=" << c.esc << " KOLMTERM=" << c.term;
    }
}

TEST(SessionEnvironment, DumpsThatCannotBeWrittenAreSaid) {
    platform::env::Environment env;
    env.term_mode = "none";
    env.screen_dir = "/proc/no-dumps-here";  // no directory can be made there
    shared::screen::Screen screen;
    std::string error;
    auto session = TermSession::open(&screen, env, {}, error);
    ASSERT_TRUE(session) << error;
    EXPECT_NE(session->snap("first"), 0);
    session->close();
    ASSERT_EQ(session->warnings().size(), 2u);
    EXPECT_EQ(session->warnings()[0].rfind("KOLMSCREEN: cannot write first in /proc/no-dumps-here: ", 0), 0u)
        << session->warnings()[0];
    EXPECT_EQ(session->warnings()[1].rfind("KOLMSCREEN: cannot write exit in ", 0), 0u) << session->warnings()[1];
}

}  // namespace
}  // namespace platform::term
