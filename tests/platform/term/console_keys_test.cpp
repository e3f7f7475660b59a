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

namespace platform::term {
namespace {

using namespace shared::screen;

class ConsoleWait : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("kolm_console_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        if (const char* t = std::getenv("KOLMTERM")) old_term = t;
        setenv("KOLMTERM", "none", 1);  // the test's own terminal never types
    }
    void TearDown() override {
        unsetenv("KOLMKEYS");
        if (old_term.empty())
            unsetenv("KOLMTERM");
        else
            setenv("KOLMTERM", old_term.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    void script(const std::string& text) {
        std::ofstream(dir / "keys") << text;
        setenv("KOLMKEYS", (dir / "keys").c_str(), 1);
    }
    std::unique_ptr<TermSession> session_after(const ConsoleKeys& waits) {
        SessionOptions o;
        o.script_start = waits.script_position();
        std::string error;
        auto s = TermSession::open(&screen, o, error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    std::filesystem::path dir;
    std::string old_term;
    Screen screen;
};

TEST_F(ConsoleWait, TakesTheFirstScriptKeyAndTheSessionGoesOn) {
    script("@wait 5 F1 \"b\" @wait 5 ENTER\n");
    ConsoleKeys waits;
    EXPECT_EQ(waits.wait_key(), key::F1);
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
    EXPECT_EQ(waits.wait_key(), 'a');
    EXPECT_EQ(waits.wait_key(), NO_MORE_KEYS);
    auto session = session_after(waits);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->keyboard().wait_key(), NO_MORE_KEYS);
}

TEST_F(ConsoleWait, UnreadableScriptWaitsForNothingAndTheSessionSaysWhy) {
    setenv("KOLMKEYS", (dir / "missing").c_str(), 1);
    ConsoleKeys waits;
    EXPECT_EQ(waits.wait_key(), NO_MORE_KEYS);
    EXPECT_EQ(waits.script_position(), 0u);
    std::string error;
    EXPECT_FALSE(TermSession::open(&screen, {}, error));
    EXPECT_NE(error.find("KOLMKEYS: " + (dir / "missing").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::term
