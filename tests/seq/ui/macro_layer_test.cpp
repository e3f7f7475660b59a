// The keyboard macros in read_key: recording, playing, nesting, saving.
#include "seq/ui/macro_layer.h"

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "seq/ui/message.h"
#include "seq/ui/status_line.h"
#include "ui_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;
using shared::config::MACRO_WORDS;

constexpr KeyCode CTRL_K = 11, ALT_K = 293;

// Reads in binary mode so that line ends reach the comparison byte for byte. A file that cannot be
// opened gives an empty string, not a failure here.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keys go from a script through keyboard.read_key, where the attached layer may swallow, record or
// replace them. The tests compare what comes out with the macro words left in config, so the
// number of reads matters: starting, stopping and the end of a playback each use up a read that
// returns NO_KEY.
class Macros : public testing::UiTest {
protected:
    Macros() { layer.attach(); }

    // Reads n keys through the layer.
    std::vector<KeyCode> read(int n) {
        std::vector<KeyCode> out;
        for (int i = 0; i < n; ++i) out.push_back(keyboard.read_key());
        return out;
    }
    std::vector<std::int16_t> macro(int n) const { return config.MACRO(n); }
    // ASSERT_TRUE returns from this helper only; after a failure the test itself goes on.
    void set(int n, std::vector<std::int16_t> keys) { ASSERT_TRUE(config.set_MACRO(n, keys)); }

    // The lambda given to the layer captures this, so a test can change the flag after the layer
    // is built.
    bool idle = true;
    MessageLine messages{screen, keyboard, config};
    StatusLine status{screen, config};
    // Members are built in the order they are declared, so the layer has to stay below the
    // messages and status it is given.
    MacroLayer layer{config, keyboard, messages, status, [this] { return idle; }};
};

TEST_F(Macros, RecordedKeysAreExecutedUnlessSilent) {
    keys("11 \"1ab\" 11 MACRO1");
    // The first read takes both 11 and the digit; the last one takes the closing 11, which is not
    // recorded.
    EXPECT_EQ(read(4), (std::vector<KeyCode>{NO_KEY, 'a', 'b', NO_KEY}));
    EXPECT_EQ(macro(1), (std::vector<std::int16_t>{'a', 'b'}));
    EXPECT_EQ(read(3), (std::vector<KeyCode>{'a', 'b', NO_KEY})) << "an empty read ends the playback";
    EXPECT_FALSE(layer.pending());

    keys("aK \"2ab\" aK");
    EXPECT_EQ(read(4), (std::vector<KeyCode>{NO_KEY, NO_KEY, NO_KEY, NO_KEY})) << "silent: nothing executed";
    EXPECT_EQ(macro(2), (std::vector<std::int16_t>{'a', 'b'}));
}

TEST_F(Macros, The48thKeyEmptiesTheMacro) {
    std::string script = "11 \"3\"";
    for (int i = 0; i < MACRO_WORDS; ++i) script += " \"x\"";
    keys(script);
    // One read starts the recording and one follows for each key. The last key would leave no word
    // for the closing -1.
    read(1 + MACRO_WORDS);
    EXPECT_EQ(layer.recording(), -1);
    EXPECT_TRUE(macro(3).empty());
    script = "11 \"3\"";
    for (int i = 0; i < MACRO_WORDS - 1; ++i) script += " \"x\"";
    keys(script + " 11");
    read(MACRO_WORDS + 1);
    EXPECT_EQ(macro(3).size(), 47u) << "47 keys and the -1 fit";
}

TEST_F(Macros, OneLevelOfNesting) {
    set(1, {'x', key::MACRO1 + 1, 'y'});
    set(2, {'p', key::MACRO1 + 2, 'q'});
    set(3, {'z'});
    keys("MACRO1");
    // Seven reads, because macro 2 ends with an empty read of its own before macro 1 goes on with
    // y.
    EXPECT_EQ(read(7), (std::vector<KeyCode>{'x', 'p', key::MACRO1 + 2, 'q', NO_KEY, 'y', NO_KEY}))
        << "macro 2 plays in macro 1's place; inside it Alt+3 is a key";
}

TEST_F(Macros, AMacroKeyWhileRecording) {
    set(2, {'p', 'q'});
    keys("11 \"1\" MACRO2");
    // p and q come from the playback, so they are returned but not recorded.
    EXPECT_EQ(read(4), (std::vector<KeyCode>{NO_KEY, 'p', 'q', NO_KEY})) << "macro 2 plays";
    keys("11");
    read(1);
    EXPECT_EQ(macro(1), (std::vector<std::int16_t>{static_cast<std::int16_t>(key::MACRO1 + 1)}))
        << "only the call is recorded";
    keys("aK \"1\" MACRO2 aK");
    EXPECT_EQ(read(3), (std::vector<KeyCode>{NO_KEY, NO_KEY, NO_KEY})) << "silent: the call is not played";
    EXPECT_EQ(macro(1), (std::vector<std::int16_t>{static_cast<std::int16_t>(key::MACRO1 + 1)}));
}

TEST_F(Macros, AMacroWithoutItsEndStopsAtItsLastWord) {
    // Written word by word to leave no -1 anywhere. Macro 5 holds b, so a playback running past
    // the last word would show it.
    for (int i = 0; i < MACRO_WORDS; ++i) config.set_macro_word(4, i, 'a');
    set(5, {'b'});
    keys("MACRO4");
    const std::vector<KeyCode> got = read(MACRO_WORDS + 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), 'a'), MACRO_WORDS);
    EXPECT_EQ(got.back(), NO_KEY) << "the playback ends there, not in macro 5";
    EXPECT_FALSE(layer.pending());
}

TEST_F(Macros, ClearAndTheStatusField) {
    set(6, {'a'});
    keys("11 \"c\"");
    read(1);
    EXPECT_TRUE(macro(6).empty());
    keys("11 \"7\" \"a\"");
    // Two reads start macro 7 and record one key, which leaves the recording open for the status
    // field to show.
    read(2);
    layer.show_macro_state();
    EXPECT_EQ(text(STATUS_ROW, 68, 1), "7");
    EXPECT_EQ(attr(68, STATUS_ROW), config.A_MACROREC());
    keys("11");
    read(1);
    layer.show_macro_state();
    EXPECT_EQ(text(STATUS_ROW, 68, 1), ".");
}

TEST_F(Macros, SavedAsConfiguratorLinesOnlyWhenIdle) {
    const kolm_test::TempDir dir = kolm_test::TempDir::for_test("kolm");
    const std::string path = (dir / "macros.cfg").string();
    ASSERT_TRUE(layer.save_macros(dir.path().string()));
    std::string want;
    // The space before the line end is part of the expected text, also for an empty macro.
    for (int n = 0; n < 10; ++n) want += "MACRO" + std::to_string(n) + " -1 \n";
    EXPECT_EQ(read_text(dir / "macros.cfg"), want);

    set(3, {key::ENTER, 276});
    ASSERT_TRUE(layer.save_macros(dir.path().string()));
    EXPECT_NE(read_text(dir / "macros.cfg").find("MACRO3 13 276 -1 \n"), std::string::npos);

    const std::filesystem::path cwd = std::filesystem::current_path();
    // The key command names no directory, so the test moves into the temporary one and looks for
    // the file there.
    std::filesystem::current_path(dir.path());
    // The file saved above must go first, or the two exists checks would prove nothing about the
    // key.
    std::filesystem::remove(path);
    idle = false;
    keys("11 \"s\"");
    read(1);
    EXPECT_FALSE(std::filesystem::exists(path)) << "Ctrl+K s during a pass does nothing";
    idle = true;
    keys("11 \"s\"");
    read(1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(trimmed(MESSAGE_ROW), "Macros file saved");
    // The checks since the change of directory are EXPECTs, so a failing one still gets here and
    // the old directory is restored.
    std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace seq::ui
