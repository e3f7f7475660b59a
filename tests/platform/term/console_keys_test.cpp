// Key waits before the screen exists: they take the key script's keys, and
// the session opened afterwards goes on after them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/term/console_keys.h"
#include "platform/term/term_session.h"
#include "headless_fixture.h"

namespace platform::term {
namespace {

using namespace shared::screen;

class ConsoleWait : public HeadlessFixture {
protected:
    ConsoleWait() : HeadlessFixture("kolm_console_") {}
    // Hands the script position reached by the waits to the session, so that keys already taken
    // are not played again. A failed open is only reported here; callers assert the pointer before
    // use.
    std::unique_ptr<TermSession> session_after(const ConsoleKeys& waits) {
        SessionOptions o;
        o.script_start = waits.script_position();
        std::string error;
        auto s = TermSession::open(&screen, env, o, error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    Screen screen;
};

TEST_F(ConsoleWait, TakesTheFirstScriptKeyAndTheSessionGoesOn) {
    script("@wait 5 F1 \"b\" @wait 5 ENTER\n");
    ConsoleKeys waits;
    EXPECT_EQ(waits.wait_key(env), key::F1);
    // The position counts directives as well as keys: "@wait 5" and F1 make 2, so the session
    // begins at "b".
    EXPECT_EQ(waits.script_position(), 2u);
    auto session = session_after(waits);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->keyboard().wait_key(), 'b');
    EXPECT_EQ(session->keyboard().wait_key(), key::ENTER);
    EXPECT_EQ(session->keyboard().wait_key(), NO_MORE_KEYS);
}

TEST_F(ConsoleWait, ScriptUsedUpWithNoTerminalEndsInput) {
    script("\"a\"");
    ConsoleKeys waits;
    EXPECT_EQ(waits.wait_key(env), 'a');
    // The terminal mode is "none", so nothing stands behind the used-up script, and the wait
    // returns instead of blocking.
    EXPECT_EQ(waits.wait_key(env), NO_MORE_KEYS);
    auto session = session_after(waits);
    ASSERT_TRUE(session);
    // A session that starts at the script's end must not play it from the beginning again.
    EXPECT_EQ(session->keyboard().wait_key(), NO_MORE_KEYS);
}

TEST_F(ConsoleWait, UnreadableScriptWaitsForNothingAndTheSessionSaysWhy) {
    // Set directly and not through script(), which would create the file.
    env.keys = (dir / "missing").string();
    ConsoleKeys waits;
    EXPECT_EQ(waits.wait_key(env), NO_MORE_KEYS);
    // Nothing was taken, so the position stays at the start.
    EXPECT_EQ(waits.script_position(), 0u);
    std::string error;
    EXPECT_FALSE(TermSession::open(&screen, env, {}, error));
    EXPECT_NE(error.find("KOLMKEYS: " + (dir / "missing").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::term
