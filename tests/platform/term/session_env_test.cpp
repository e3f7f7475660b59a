// The session's own variables: a value it cannot use is said, with what it
// does instead; good values pass without a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/term/term_session.h"

namespace platform::term {
namespace {

// Text that isn't a number, or 0, falls back to 25, while a number that is too large is brought
// down to 2000. An empty value passes silently. 25ms is refused as a whole even though it starts
// with a usable number, and two bad variables give two warnings, KOLMESC first.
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
    const char* old_term = std::getenv("KOLMTERM");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    const std::string saved_term = old_term ? old_term : "";
    // A key script set by whoever runs the tests would otherwise be opened with the session.
    unsetenv("KOLMKEYS");
    for (const Case& c : cases) {
        // An unknown KOLMTERM reads a terminal: only where the runner has none.
        if (std::string(c.term) != "none" && isatty(STDIN_FILENO)) continue;
        setenv("KOLMESC", c.esc, 1);
        setenv("KOLMTERM", c.term, 1);
        std::string error;
        // A session opens without a screen too; the warnings need none.
        auto session = TermSession::open(nullptr, {}, error);
        ASSERT_TRUE(session) << error;
        EXPECT_EQ(session->warnings(), c.warnings) << "KOLMESC=" << c.esc << " KOLMTERM=" << c.term;
    }
    unsetenv("KOLMESC");
    if (old_term)
        setenv("KOLMTERM", saved_term.c_str(), 1);
    else
        unsetenv("KOLMTERM");
}

TEST(SessionEnvironment, DumpsThatCannotBeWrittenAreSaid) {
    const char* old_term = std::getenv("KOLMTERM");
    const std::string saved_term = old_term ? old_term : "";
    unsetenv("KOLMKEYS");
    setenv("KOLMTERM", "none", 1);
    setenv("KOLMSCREEN", "/proc/no-dumps-here", 1);  // no directory can be made there
    shared::screen::Screen screen;
    std::string error;
    auto session = TermSession::open(&screen, {}, error);
    ASSERT_TRUE(session) << error;
    // A snap that can't be written returns nonzero, and the session stays usable.
    EXPECT_NE(session->snap("first"), 0);
    session->close();
    // Exactly two: one from the snap, one from the exit dump that close tries. Opening added none,
    // and the list can still be read after close.
    ASSERT_EQ(session->warnings().size(), 2u);
    // rfind with position 0 asks whether the text starts with this prefix. The reason after the
    // colon is left out of the comparison and only printed on failure.
    EXPECT_EQ(session->warnings()[0].rfind("KOLMSCREEN: cannot write first in /proc/no-dumps-here: ", 0), 0u)
        << session->warnings()[0];
    EXPECT_EQ(session->warnings()[1].rfind("KOLMSCREEN: cannot write exit in ", 0), 0u) << session->warnings()[1];
    unsetenv("KOLMSCREEN");
    if (old_term)
        setenv("KOLMTERM", saved_term.c_str(), 1);
    else
        unsetenv("KOLMTERM");
}

}  // namespace
}  // namespace platform::term
