// Change propagation: which prefixes follow which changes, what is sent,
// multibox selection, and chains that come back on themselves.
#include <gtest/gtest.h>

#include "support/compile_text.h"
#include "patchedit/lang/propagate.h"

namespace {

using namespace patchedit::lang;
using kolm_test::Compiled;
using kolm_test::TempDir;

const char* const DESC =
    "EDITOR \"t\"\n"
    "PAGE &p \"P\" \"\"\n"
    "BOX &b &p \"B\" 0 0 20d 10d \"\"\n"
    "NUM &a &b \"A\" 0 7F 10d 1 \"\"\n"
    "GLOBAL &amp +(&a,1) \"\"\n"
    "GLOBAL &dol +($a,2) \"\"\n"
    "GLOBAL &at +(@a,3) \"\"\n"
    "OUT &snd F0 #a F7\n"
    "OUT &quiet F0 &a F7\n"
    "TABLE/N &t &b \"T\" &a 0 4 0 7F 0 1 \"\"\n"
    "BUFFER &buf 4 \"\"\n"
    "CHGBUF &buf &a 7 8\n"
    "MULTIBOX &mb &p #a\n"
    "BOX &s0 &mb \"S0\" 0 0 5 5 \"\"\n"
    "BOX &s1 &mb \"S1\" 0 0 5 5 \"\"\n";

class Propagate : public ::testing::Test {
protected:
    void SetUp() override {
        kolm_test::compile_text(c, DESC, dir);
        ASSERT_EQ(c.status, 1) << c.log.out;
    }
    Value value(const char* name) { return c.d.elements[c.d.find_element(name)].value; }
    void set(const char* name, Value v) { c.d.elements[c.d.find_element(name)].value = v; }
    TempDir dir;
    Compiled c;
    std::vector<std::string> sent;
};

TEST_F(Propagate, PrefixesDecideWhatFollows) {
    Calculator calc(c.d);
    Propagator p(calc, [&](Index m) {
        sent.push_back(c.d.elements[m].name);
        return 1;
    });
    EXPECT_EQ(p.initial_computation(), 1);
    EXPECT_EQ(value("amp"), 11);
    EXPECT_EQ(value("dol"), 12);
    EXPECT_EQ(value("at"), 13);

    set("a", 1);
    int r = p.propagate(c.d.find_element("a"), PROPAGATE_EDITED);
    EXPECT_EQ(value("amp"), 2);    // "&" follows an edit
    EXPECT_EQ(value("dol"), 12);   // "$" waits for a command
    EXPECT_EQ(value("at"), 13);    // "@" never follows
    EXPECT_EQ(value("t"), 1);      // the table's index link always re-selects
    EXPECT_EQ(sent, std::vector<std::string>{"snd"});  // "#" sends, "&" does not
    EXPECT_EQ(c.d.boxes[c.d.find_box("mb")].current, 1);
    EXPECT_EQ(c.d.elements[c.d.find_element("buf")].words, (std::vector<Value>{1, 7, 8, 0}));
    EXPECT_EQ(r & (PROPAGATE_SENT | PROPAGATE_CHANGED | PROPAGATE_MULTIBOX), 7);

    sent.clear();
    p.propagate(c.d.find_element("a"), PROPAGATE_COMMAND);
    EXPECT_EQ(value("dol"), 3);
    p.propagate(c.d.find_element("a"), PROPAGATE_COMMAND | PROPAGATE_NO_SEND);
    EXPECT_EQ(sent.size(), 1u);  // bit 2 held the second one back

    // Manual mode: no bit set, only the table follows.
    set("a", 2);
    p.propagate(c.d.find_element("a"), 0);
    EXPECT_EQ(value("amp"), 2);
    EXPECT_EQ(value("t"), 2);
}

TEST_F(Propagate, ACycleIsStoppedAndReported) {
    TempDir d2;
    Compiled cyc;
    kolm_test::compile_text(cyc,
                            "EDITOR \"t\"\nPAGE &p \"P\" \"\"\nBOX &b &p \"B\" 0 0 20d 10d \"\"\n"
                            "NUM &x &b \"X\" 0 7F 1 1 \"\"\n"
                            "NUM &y &b \"Y\" 0 7F 1 1 \"\"\n"
                            "CHGNUM &y +(&x,1)\n"
                            "CHGNUM &x +(&y,1)\n",
                            d2);
    ASSERT_EQ(cyc.status, 1) << cyc.log.out;
    Calculator calc(cyc.d);
    Propagator p(calc, nullptr);
    p.propagate(cyc.d.find_element("x"), PROPAGATE_EDITED);
    EXPECT_EQ(calc.first_error().code, CALC_CYCLE);
    EXPECT_EQ(cyc.d.elements[cyc.d.find_element("y")].value, 2);
}

TEST_F(Propagate, InitialComputationStopsAtTheFirstFailure) {
    TempDir d2;
    Compiled z;
    kolm_test::compile_text(z,
                            "GLOBAL &a 5 \"\"\nGLOBAL &b /(&a,0) \"\"\nGLOBAL &c 7 \"\"\n"
                            "GLOBAL &d z(1) \"\"\nGLOBAL &e 9 \"\"\n",
                            d2);
    ASSERT_EQ(z.status, 1) << z.log.out;
    Calculator calc(z.d);
    Propagator p(calc, nullptr);
    EXPECT_EQ(p.initial_computation(), CALC_DIVISION);
    EXPECT_EQ(z.d.elements[z.d.find_element("a")].value, 5);
    EXPECT_EQ(z.d.elements[z.d.find_element("c")].value, 0);
    // Quirk: a z() stops the walk too.
    z.d.elements[z.d.find_element("b")].items = z.d.elements[z.d.find_element("a")].items;
    EXPECT_EQ(p.initial_computation(), 0);
    EXPECT_EQ(z.d.elements[z.d.find_element("c")].value, 7);
    EXPECT_EQ(z.d.elements[z.d.find_element("e")].value, 0);
}

}  // namespace
