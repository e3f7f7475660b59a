// The editor's commands on a small description, without a terminal: keys
// go in, the description's values, the sent bytes and the screen come out.
#include <gtest/gtest.h>

#include <deque>

#include "support/compile_text.h"
#include "patchedit/editor/editor.h"
#include "shared/config/config_defaults.h"

namespace {

using namespace patchedit::lang;
using namespace patchedit;
namespace key = shared::screen::key;
using shared::screen::alt_letter;
using kolm_test::Compiled;
using kolm_test::TempDir;

class StillClock : public transfer::TickClock {
public:
    std::int64_t now() const override { return ticks; }
    void sleep_ms(int) override { ++ticks; }
    std::int64_t ticks = 0;
};

const char* const DESC =
    "EDITOR \"Test\"\n"
    "PAGE &p1 \"One\" \"\"\n"
    "PAGE &p2 \"Two\" \"\"\n"
    "BOX &left &p1 \"Left\" 0 0 20d 8 \"\"\n"
    "SEPARATOR &left \"--\"\n"
    "NUM &a &left \"A \" -10d 10d 0 3 \"a help\"\n"
    "SEPARATOR &left \"--\"\n"
    "STRING &s &left \"S \" 'A' 'Z' 4 \"ABCD\" \"\"\n"
    "NUM &idx &left \"I \" 0 3 0 1 \"\"\n"
    "TABLE/N &t &left \"T \" &idx 0 4 0 63 0 1 \"\"\n"
    "BOX &right &p1 \"Right\" 30d 0 20d 8 \"\"\n"
    "NUM &b &right \"B \" 0 7F 5 1 \"\"\n"
    "BOX &below &p1 \"Below\" 0 10d 20d 4 \"\"\n"
    "SEPARATOR &below \"only a separator\"\n"
    "GLOBAL &sum +(#a,&b) \"\"\n"
    "OUT &m F0 #b F7\n";

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        kolm_test::compile_text(c, DESC, dir);
        ASSERT_EQ(c.status, 1) << c.log.out;
        calc = std::make_unique<Calculator>(c.d);
        sink.set_midi([this](const std::uint8_t* b, std::size_t n) { sent.insert(sent.end(), b, b + n); });
        io = std::make_unique<transfer::PatchIo>(*calc, sink, ring, clock);
        prop = std::make_unique<Propagator>(*calc, [this](Index m) { return io->send_message(m); });
        prop->initial_computation();
        editor::EditorHooks hooks;
        hooks.next_key = [this] {
            if (keys.empty()) return shared::screen::NO_MORE_KEYS;
            const auto k = keys.front();
            keys.pop_front();
            return k;
        };
        hooks.thru = [this](const std::uint8_t* b, std::size_t n) { thru.insert(thru.end(), b, b + n); };
        ed = std::make_unique<editor::Editor>(c.d, *calc, *prop, *io, screen, shared::config::shipped_config(), hooks);
        ed->start();
    }
    void press(std::initializer_list<shared::screen::KeyCode> ks) {
        for (auto k : ks) {
            ed->handle_key(k);
            ed->draw();
        }
    }
    // Keys a prompt reads after the key that opened it.
    void then(std::initializer_list<shared::screen::KeyCode> ks) { keys.insert(keys.end(), ks); }
    Element& el(const char* n) { return c.d.elements[c.d.find_element(n)]; }
    Value special(Index i) { return c.d.elements[i].value; }
    std::string row(int r) {
        std::string s;
        for (int col = 0; col < 80; ++col) s += static_cast<char>(screen.cell_at(col, r) & 0xFF);
        return s;
    }

    TempDir dir;
    Compiled c;
    std::unique_ptr<Calculator> calc;
    transfer::ByteSink sink;
    transfer::ReceiveRing ring;
    StillClock clock;
    std::unique_ptr<transfer::PatchIo> io;
    std::unique_ptr<Propagator> prop;
    shared::screen::Screen screen;
    std::unique_ptr<editor::Editor> ed;
    std::deque<shared::screen::KeyCode> keys;
    std::vector<std::uint8_t> sent, thru;
};

TEST_F(EditorTest, FieldsSkipSeparatorsAndWrap) {
    EXPECT_EQ(special(SPECIAL_VAR), 1);  // the first field after the separator
    press({key::UP});
    EXPECT_EQ(special(SPECIAL_VAR), 5);  // UP on the first field: the last one
    press({key::DOWN, key::DOWN});
    EXPECT_EQ(special(SPECIAL_VAR), 3);  // the separator at 2 is never current
    // A box of separators only has no field: editing keys do nothing there.
    press({key::CTRL_DOWN});
    EXPECT_EQ(special(SPECIAL_BOX), 2);
    press({key::F6, key::DOWN});
    EXPECT_EQ(el("a").value, 0);
    // No box to the left of Left: the focus stays.
    press({key::CTRL_UP, key::CTRL_LEFT});
    EXPECT_EQ(special(SPECIAL_BOX), 0);
    press({key::CTRL_RIGHT});
    EXPECT_EQ(special(SPECIAL_BOX), 1);
    press({alt_letter('n'), alt_letter('n')});
    EXPECT_EQ(special(SPECIAL_BOX), 0);
}

TEST_F(EditorTest, ValuesClampAndPropagate) {
    press({key::F8, key::F8, key::F8, key::F8});  // step 3 up to the max 10
    EXPECT_EQ(el("a").value, 10);
    EXPECT_EQ(el("sum").value, 15);  // recomputed
    press({key::F5});
    EXPECT_EQ(el("a").value, 9);
    // Typed numbers: converted in 32 bits, then clamped; Esc keeps the old value.
    then({'9', '9', '9', '9', '9', key::ENTER});
    press({'9'});
    EXPECT_EQ(el("a").value, 10);
    then({'5', key::ESC});
    press({'-'});
    EXPECT_EQ(el("a").value, 10);
    then({'5', key::ENTER});
    press({'-'});
    EXPECT_EQ(el("a").value, -5);
    press({alt_letter('d')});
    EXPECT_EQ(el("a").value, 0);
    // b's message is sent on every edit (#b).
    press({key::CTRL_RIGHT, key::F6});
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{0xF0, 0x06, 0xF7}));
    EXPECT_EQ(sink.out_buffer().size(), 3u);
    press({alt_letter('m'), key::F6});  // MIDI output off: into the OUT buffer only
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(sink.out_buffer().size(), 6u);
}

TEST_F(EditorTest, TextsKeepTheirRangeAndLength) {
    press({key::DOWN});  // the string, past the separator
    press({'1', 'x', 'Q'});         // digits and lower case are outside 'A'..'Z'
    EXPECT_EQ(el("s").text, "QABC");
    press({key::DEL});
    EXPECT_EQ(el("s").text, "QBC ");
    press({key::CTRL_Y});
    EXPECT_EQ(el("s").text, "    ");
    press({alt_letter('d')});
    EXPECT_EQ(el("s").text, "ABCD");
}

TEST_F(EditorTest, TablesFollowTheirIndexInAutomaticModeOnly) {
    press({key::UP});  // the table
    press({key::F6, key::F6});
    EXPECT_EQ(el("t").words[0], 2);
    press({key::ALT_F1 + 5});
    EXPECT_EQ(el("idx").value, 1);
    EXPECT_EQ(el("t").value, 1);
    press({key::F6});
    EXPECT_EQ(el("t").words[1], 1);
    press({alt_letter('a')});  // manual mode
    EXPECT_FALSE(ed->automatic());
    press({key::ALT_F1 + 5});
    EXPECT_EQ(el("idx").value, 2);
    EXPECT_EQ(el("t").value, 2);  // the index link re-selects whatever the mode
}

TEST_F(EditorTest, HistoryChannelAndViews) {
    press({key::TAB});  // empty history: nothing happens
    EXPECT_EQ(special(SPECIAL_VAR), 1);
    press({key::F6, key::CTRL_RIGHT, key::F6, key::TAB});
    EXPECT_EQ(special(SPECIAL_BOX), 1);
    press({key::BACKTAB});
    EXPECT_EQ(special(SPECIAL_BOX), 0);
    press({key::ALT_F1});  // channel 1 - 1 wraps to 16
    EXPECT_EQ(ed->thru_channel(), 15);
    EXPECT_EQ(special(SPECIAL_CHANNEL), 15);
    EXPECT_EQ(row(1).substr(62, 2), "16");
    // MIDI thru: running status kept, data without a status dropped, sysex held back.
    for (std::uint8_t b : {0x40, 0x91, 0x3C, 0x40, 0x3E, 0x40, 0xF8, 0xF0, 0x01, 0xF7, 0x3C, 0xC2, 0x05})
        ring.on_midi_byte(b);
    ed->idle();
    EXPECT_EQ(thru, (std::vector<std::uint8_t>{0x9F, 0x3C, 0x40, 0x9F, 0x3E, 0x40, 0xCF, 0x05}));
    press({key::F10});
    EXPECT_EQ(ed->view(), editor::View::out_buffer);
    press({key::PGDOWN, key::END, key::ESC});
    EXPECT_EQ(ed->view(), editor::View::main);
    press({key::PGDOWN});
    EXPECT_EQ(special(SPECIAL_PAGE), 1);
    // A page without boxes: box keys do nothing.
    press({key::CTRL_RIGHT, alt_letter('n'), key::UP, key::F6, key::PGUP});
    EXPECT_EQ(special(SPECIAL_PAGE), 0);
}

TEST_F(EditorTest, ResetAllAndExitAskFirst) {
    press({key::F6, key::F6});
    then({'x'});
    press({alt_letter('z')});  // another key cancels
    EXPECT_EQ(el("a").value, 2);
    then({alt_letter('z')});
    press({alt_letter('z')});
    EXPECT_EQ(el("a").value, 0);
    then({'n'});
    EXPECT_TRUE(ed->handle_key(alt_letter('x')));
    then({alt_letter('x')});
    EXPECT_FALSE(ed->handle_key(alt_letter('x')));
}

}  // namespace

namespace {

// Boxes placed and sized anywhere a byte reaches are clipped to the page area,
// and moving one keeps it there.
TEST(EditorClipping, BoxesOutsideTheScreenDrawNothingOutside) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c,
                            "EDITOR \"clip\"\nPAGE &p \"P\" \"\"\n"
                            "BOX &far &p \"Far\" FA FA FF FF \"\"\n"
                            "NUM &n &far \"N \" 0 7F 0 1 \"\"\n"
                            "STRING &s &far \"S \" 20 7E 200d \"x\" \"\"\n"
                            "BOX &wide &p \"Wide\" 40d 30d FF FF \"\"\n"
                            "NUM &m &wide \"M \" 0 7F 0 1 \"\"\n",
                            dir);
    ASSERT_EQ(c.status, 1) << c.log.out;
    Calculator calc(c.d);
    transfer::ByteSink sink;
    transfer::ReceiveRing ring;
    StillClock clock;
    transfer::PatchIo io(calc, sink, ring, clock);
    Propagator prop(calc, nullptr);
    shared::screen::Screen screen;
    editor::EditorHooks hooks;
    editor::Editor ed(c.d, calc, prop, io, screen, shared::config::shipped_config(), hooks);
    ed.start();
    ed.draw();
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
    for (int i = 0; i < 300; ++i) ed.handle_key(i % 2 ? key::ALT_RIGHT : key::ALT_DOWN);
    ed.draw();
    EXPECT_EQ(screen.surface().dropped_writes(), 0u);
    const Box& b = c.d.boxes[c.d.find_box("far")];
    EXPECT_EQ(b.x, 0);  // moving pulls a box too big for the page to its corner
    EXPECT_EQ(b.y, 0);
    // The frame and the message line stay whole.
    EXPECT_EQ(screen.cell_at(79, 10) & 0xFF, 0xB3);
}

}  // namespace
