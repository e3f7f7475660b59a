#pragma once
// A headless screen, the shipped colours and a key script for the prompt tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/term/scripted_keys.h"
#include "shared/config/config_defaults.h"
#include "shared/screen/keyboard.h"
#include "shared/screen/screen.h"

namespace seq::ui::testing {

class UiTest : public ::testing::Test {
protected:
    UiTest() { screen.set_current_attr(config.A_GEN()); }
    void TearDown() override { EXPECT_EQ(screen.surface().dropped_writes(), 0u); }

    // Replaces the keys still to come with a script.
    void keys(const std::string& script) {
        std::vector<platform::term::ScriptItem> items;
        platform::term::ScriptError e;
        ASSERT_TRUE(platform::term::parse_key_script(script, items, e)) << e.message;
        source = std::make_unique<platform::term::ScriptedKeySource>(std::move(items), nullptr);
        keyboard.set_source(*source);
    }
    // Characters of a row from col, n cells, as raw CP437 bytes.
    std::string text(int row, int col = 1, int n = 78) const {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(shared::screen::cell_char(screen.surface().get(shared::screen::cell_index(col + i, row))));
        return out;
    }
    std::string trimmed(int row, int col = 1) const {
        std::string s = text(row, col, 79 - col);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::uint8_t attr(int col, int row) const {
        return shared::screen::cell_attr(screen.surface().get(shared::screen::cell_index(col, row)));
    }

    shared::config::ConfigBlock config = shared::config::shipped_config();
    shared::screen::Screen screen;
    std::unique_ptr<platform::term::ScriptedKeySource> source =
        std::make_unique<platform::term::ScriptedKeySource>(std::vector<platform::term::ScriptItem>{}, nullptr);
    shared::screen::Keyboard keyboard{*source};
};

}  // namespace seq::ui::testing
