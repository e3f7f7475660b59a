// The Sysex view: its screen, the cursor and scrolling, and the list edits
// that need no file.
#include "seq/files/sysex_list.h"
#include "view_fixture.h"

namespace seq::ui {
namespace {

using namespace shared::screen;

class SysexViewTest : public testing::ViewTest {
protected:
    void SetUp() override {
        demo_song();
        frame();
        ui.current_view = VIEW_SYSEX;
        ui.files.sysex_dir = "/home/musician/sysex";
        for (const char* item : {"C:\\SYSEX\\DX7BANK1.SYX", "/home/musician/sysex/tx81z.syx", "fm_drums.cmf"})
            ASSERT_TRUE(files::insert_sysex_item(song, files::sysex_count(song), item));
    }
};

TEST_F(SysexViewTest, TheListWithTheCursorOnTheSecondItem) {
    pass();
    press(key::DOWN);
    pass();
    expect_golden("sysex");
}

TEST_F(SysexViewTest, TheCursorStaysInTheListAndScrollsByTens) {
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(files::insert_sysex_item(song, 0, "item" + std::to_string(i) + ".syx"));
    pass();
    press(key::END);
    EXPECT_EQ(ui.files.sysex_current, 62);
    EXPECT_EQ(ui.files.sysex_first, 30);
    EXPECT_EQ(trimmed(6), "item29.syx");
    EXPECT_EQ(attr(1, 6 + 62 - 30), config.A_PARAMHI());
    EXPECT_EQ(attr(1, 6), config.A_GEN());
    press(key::PGDOWN);
    EXPECT_EQ(ui.files.sysex_current, 62);
    press(key::HOME);
    EXPECT_EQ(ui.files.sysex_first, 0);
    EXPECT_EQ(attr(1, 6), config.A_PARAMHI());
    EXPECT_EQ(attr(1, 6 + 32), config.A_GEN());  // the bar drawn before the scroll is gone
    press(key::UP);
    EXPECT_EQ(ui.files.sysex_current, 0);
}

TEST_F(SysexViewTest, DeleteAndShortenWorkOnTheCurrentItem) {
    pass();
    press('o');
    EXPECT_EQ(files::sysex_item(song, 0), "DX7BANK1.SYX");
    press(key::END);
    press('d');
    EXPECT_EQ(files::sysex_count(song), 2);
    EXPECT_EQ(ui.files.sysex_current, 1);
    EXPECT_EQ(trimmed(7), "/home/musician/sysex/tx81z.syx");
    EXPECT_EQ(text(8, 1, 3), "\xC4\xC4\xC4");  // the rule after the list's end
    // During a pass only the cursor keys work.
    song.state.pass_mode.store(song::PASS_PLAY);
    press('d');
    press(key::UP);
    EXPECT_EQ(files::sysex_count(song), 2);
    EXPECT_EQ(ui.files.sysex_current, 0);
    song.state.pass_mode.store(song::PASS_IDLE);
}

}  // namespace
}  // namespace seq::ui
