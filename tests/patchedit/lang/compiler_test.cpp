// The compiler: what each line builds, and the error (and line) each bad
// fragment gives.
#include <gtest/gtest.h>

#include "support/compile_text.h"
#include "patchedit/lang/check.h"

namespace {

using namespace patchedit::lang;
using kolm_test::Compiled;
using kolm_test::TempDir;

// Three lines every fragment below follows.
const char* const HEAD =
    "EDITOR \"t\"\n"
    "PAGE &p \"P\" \"\"\n"
    "BOX &b &p \"B\" 0 0 20d 10d \"\"\n";

struct Fragment {
    const char* text;
    const char* message;  // the last line the compiler prints
};

TEST(Compiler, ErrorTable) {
    const Fragment cases[] = {
        {"NUM &a &b \"A\" 0 7F 40 1\n", "Error in desc.txt line 4: bad number of parameters on the line"},
        {"NUM &a &b \"A\" 0 7F 40 1 \"h\" 5\n", "Error in desc.txt line 4: bad number of parameters on the line"},
        {"NUM a &b \"A\" 0 7F 40 1 \"h\"\n", "Error in desc.txt line 4: bad type for parameter 1"},
        {"NUM &a &b \"A\" 0 7F &x 1 \"h\"\n", "Error in desc.txt line 4: bad type for parameter 6"},
        {"NUM &a &b \"A\" 0 7G 40 1 \"h\"\n", "Syntax error at line 4 in desc.txt !"},
        {"NUM &a &b \"A\" 0 7F 40 1 \"h\n", "Syntax error at line 4 in desc.txt !"},
        {"NUM &a &b \"A\"x 0 7F 40 1 \"h\"\n", "Syntax error at line 4 in desc.txt !"},
        {"NUM &a &b \"A\" 0 10000h 40 1 \"h\"\n", "Syntax error at line 4 in desc.txt !"},
        {"NUM &a &b \"A\" -8001h 0 0 1 \"h\"\n", "Syntax error at line 4 in desc.txt !"},
        {"PAGEX &q \"Q\" \"\"\n", "Syntax error at line 4 in desc.txt !"},
        {"\n\n41 &a\n", "Error in desc.txt line 6: missing keyword at the beginning of the line"},
        {"NUM &a &zz \"A\" 0 7F 40 1 \"h\"\n", "Error in desc.txt line 4: unknown box"},
        {"NUM &b &b \"A\" 0 7F 40 1 \"h\"\nNUM &b &b \"A\" 0 7F 40 1 \"h\"\n",
         "Error in desc.txt line 5: duplicated name"},
        {"BOX &b &p \"B\" 0 0 1 1 \"\"\n", "Error in desc.txt line 4: duplicated name"},
        {"BOX &c &nopage \"B\" 0 0 1 1 \"\"\n", "Error in desc.txt line 4: unknown page"},
        {"PAGE &p \"P\" \"\"\n", "Error in desc.txt line 4: duplicated name"},
        {"CHOICE &c &b \"C\" &nolist 0 3 0 1 5 \"\"\n", "Error in desc.txt line 4: unknown liste"},
        {"LISTDEF &l\n0 \"a\"\n0 \"b\"\nLISTEND\n", "Error in desc.txt line 6: duplicated element number in list"},
        {"LISTDEF &l\nLISTDEF &m\n", "Error in desc.txt line 5: previous list not closed"},
        {"LISTDEF &l\nNUM &a &b \"A\" 0 7F 40 1 \"h\"\n", "Error in desc.txt line 5: end of list not specified"},
        {"LISTEND\n", "Error in desc.txt line 4: no list previously opened"},
        {"LISTDEF &l\n0\n", "Error in desc.txt line 5: bad number of parameters on the line"},
        {"LISTDEF &l\nLISTEND\nLISTDEF &l\n", "Error in desc.txt line 6: duplicated name"},
        {"INCLUDE\n", "Error in desc.txt line 4: no file to include"},
        {"INCLUDE \"missing\"\n", "unable to open file missing.txt ."},
        {"GLOBAL &g +(&nothing,1) \"\"\n", "Error in desc.txt line 4: unknown variable in parameter 2"},
        {"GLOBAL &g xyz \"\"\n", "Error in desc.txt line 4: unreadable constant number in parameter 2"},
        {"GLOBAL &g b \"\"\n", "Error in desc.txt line 4: unreadable constant number in parameter 2"},
        {"OUT &m F0 +(1,(2) F7\n", "Syntax error at line 4 in desc.txt !"},
        {"OUT &m F0 +(1,\"x) F7\n", "Error in desc.txt line 4: no ending double-quote in constant string in parameter 3"},
        {"OUT &m F0 &m F7\n", "Error in desc.txt line 4: unknown variable in parameter 3"},
        {"SEPARATOR &b \"--\"\nOUT &m +(&,1)\n", "Error in desc.txt line 5: unknown variable type in parameter 2"},
        {"NUM &a &b \"A\" 0 7F 40 1 \"h\"\nRECEIVE &r &b \"R\" &a &a 1 0 0 5 'e' \"\"\n",
         "Error in desc.txt line 5: unknown variable type in parameter 4"},
        {"OUT &m 1\nRECEIVE &r &b \"R\" &m &m 1 0 0 5 'e' \"\"\n",
         "Error in desc.txt line 5: unknown variable type in parameter 5"},
        {"OUT &m 1\nCHGNUM &m 5\n", "Error in desc.txt line 5: unknown variable type in parameter 1"},
        {"CHGNUM &nothing 5\n", "Error in desc.txt line 4: unknown variable"},
        {"BUFFER &w 0 \"\"\n", "Error in desc.txt line 4: bad value for parameter 2"},
        {"STRING &s &b \"S\" 20 7E -1 \"x\" \"\"\n", "Error in desc.txt line 4: bad value for parameter 6"},
        {"NUM &a &b \"A\" 0 7F 40 1 \"h\"\nTABLE/N &t &b \"T\" &a 0 0 0 7F 0 1 \"\"\n",
         "Error in desc.txt line 5: bad value for parameter 6"},
        {"OUT &m 1\nSAVE &v &b \"V\" 0 \"f\" &m \"\"\n", "Error in desc.txt line 5: bad value for parameter 4"},
        {"EDITOR \"again\" &nomessage\n", "Error in desc.txt line 4: unknown variable"},
        {"MULTIBOX &mb &p &nothing\n", "Error in desc.txt line 4: unknown variable"},
        {"NUM &a &b \"A\" 0 7F 40 1 \"h\"\nMULTIBOX &mb &p &a\nNUM &c &mb \"C\" 0 7F 40 1 \"h\"\n",
         "Error in desc.txt line 6: unknown box"},
    };
    for (const Fragment& f : cases) {
        TempDir dir;
        Compiled c;
        kolm_test::compile_text(c, std::string(HEAD) + f.text, dir);
        EXPECT_LT(c.status, 0) << f.text;
        EXPECT_EQ(kolm_test::last_message(c, dir), f.message) << f.text;
    }
}

TEST(Compiler, ElementsBeforeTheEditorAreRefused) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c, "PAGE &p \"P\" \"\"\n", dir);
    EXPECT_EQ(kolm_test::last_message(c, dir), "Error in desc.txt line 1: no editor defined");
}

TEST(Compiler, LinesTooLongOrWithTooManyTokensAreSyntaxErrors) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c, std::string(HEAD) + "OUT &m" + std::string(9000, '1') + "\n", dir);
    EXPECT_EQ(kolm_test::last_message(c, dir), "Syntax error at line 4 in desc.txt !");
    std::string many = "OUT &m";
    for (int i = 0; i < 1100; ++i) many += " 1";
    Compiled c2;
    kolm_test::compile_text(c2, std::string(HEAD) + many + "\n", dir);
    EXPECT_EQ(kolm_test::last_message(c2, dir), "Syntax error at line 4 in desc.txt !");
    std::string fits = "OUT &m";
    for (int i = 0; i < 1097; ++i) fits += " 1";
    Compiled c3;
    kolm_test::compile_text(c3, std::string(HEAD) + fits + "\n", dir);
    EXPECT_EQ(c3.status, 1) << c3.log.out;
}

TEST(Compiler, WhatLinesBuild) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c,
                            std::string(HEAD) +
                                "NUM &a &b \"Lev \" 0 7F 40 1 \"level\"\n"
                                "NUM &d &b \"Dec\" 0d 127d 64d 1 \"\"\n"
                                "; a comment between continued lines\\\n"
                                "OUT &m F0 41 \\\n"
                                ";   still the same line\n"
                                "  10 F7\n"
                                "NUM &abcdefghijkl &b \"L\" -5d 300d 2 1 \"\"\n"
                                "LISTDEF &l\n"
                                "\"A\" first\r\n"
                                "LISTEND\n"
                                "MULTIBOX &mb &p #a\n"
                                "BOX &s0 &mb \"S0\" 0 0 5 5 \"\"\n"
                                "BOX &s1 &mb \"S1\" 0 0 5 5 \"\"\n"
                                "CHOICE &ch &b \"Ch\" &l -3 3 0 1 -6 \"\"\n"
                                "STRING &st &b \"St\" 'A' 'Z' 4 \"ABCDEFG\" \"\"\n"
                                "\x1AGARBAGE AFTER CTRL-Z\n",
                            dir);
    ASSERT_EQ(c.status, 1) << c.log.out;
    const Description& d = c.d;
    EXPECT_EQ(check_description(d), "");
    const Element& a = d.elements[d.find_element("a")];
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 127);
    EXPECT_EQ(a.value, 64);
    EXPECT_EQ(a.display_len, 3);
    EXPECT_EQ(a.column, 1 + 4);
    EXPECT_EQ(a.row, 1);
    const Element& dd = d.elements[d.find_element("d")];
    EXPECT_EQ(dd.max, 127);
    EXPECT_EQ(dd.value, 64);
    EXPECT_EQ(dd.row, 2);
    const Element& m = d.elements[d.find_element("m")];
    EXPECT_EQ(d.item_lists[m.items].size(), 4u);
    // Declared names keep 11 characters.
    const Index l = d.find_element("abcdefghijk");
    ASSERT_NE(l, NONE);
    EXPECT_EQ(d.elements[l].display_len, 4);  // 300 has 3 digits, plus the sign
    ASSERT_EQ(d.lists.size(), 1u);
    EXPECT_EQ(d.lists[0].entries[0].number, 'A');
    EXPECT_EQ(d.lists[0].entries[0].text, "first");
    const Box& mb = d.boxes[d.find_box("mb")];
    EXPECT_EQ(mb.entries.size(), 2u);
    ASSERT_EQ(a.selectors.size(), 1u);
    EXPECT_EQ(a.selectors[0].kind, HASH);
    const Element& ch = d.elements[d.find_element("ch")];
    EXPECT_EQ(ch.display_len, 6);
    EXPECT_EQ(ch.number_width, 2);
    EXPECT_EQ(ch.column, 1 + 2 + 2 + 1);
    EXPECT_EQ(d.elements[d.find_element("st")].text, "ABCD");
    // A reference that spells all 12 characters finds nothing.
    Compiled c2;
    kolm_test::compile_text(c2,
                            std::string(HEAD) + "NUM &abcdefghijkl &b \"L\" 0 1 0 1 \"\"\n"
                                                "GLOBAL &g &abcdefghijkl \"\"\n",
                            dir);
    EXPECT_EQ(kolm_test::last_message(c2, dir), "Error in desc.txt line 5: unknown variable in parameter 2");
}

TEST(Compiler, LinksFollowThePrefixes) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c,
                            std::string(HEAD) +
                                "NUM &a &b \"A\" 0 7F 40 1 \"\"\n"
                                "GLOBAL $g +(&a,#a,@a) \"\"\n"
                                "GLOBAL &h @a \"\"\n"
                                "TABLE/N &t &b \"T\" #a 0 4 0 7F 0 1 \"\"\n",
                            dir);
    ASSERT_EQ(c.status, 1) << c.log.out;
    const Element& a = c.d.elements[c.d.find_element("a")];
    ASSERT_EQ(a.links.size(), 2u);  // one for g (not twice), one for the table
    EXPECT_EQ(a.links[0].kind, DOLLAR);
    EXPECT_EQ(a.links[0].dependent, c.d.find_element("g"));
    EXPECT_EQ(a.links[1].kind, HASH);
    EXPECT_EQ(a.links[1].ref, NONE);
}

TEST(Compiler, Includes) {
    TempDir dir;
    dir.write("lists.txt", "LISTDEF &l\n0 \"zero\"\nLISTEND\n");
    dir.write("self.txt", "INCLUDE \"self\"\n");
    dir.write("a.txt", "INCLUDE \"b.txt\"\n");
    dir.write("b.txt", "\nINCLUDE \"a\"\n");
    Compiled c;
    kolm_test::compile_text(c, std::string(HEAD) + "INCLUDE \"lists\"\n", dir);
    EXPECT_EQ(c.status, 1) << c.log.out;
    EXPECT_EQ(c.log.files.size(), 2u);
    Compiled self;
    kolm_test::compile_text(self, "INCLUDE \"self\"\n", dir);
    EXPECT_EQ(kolm_test::last_message(self, dir), "Error in self.txt line 1: file includes itself");
    Compiled loop;
    kolm_test::compile_text(loop, "INCLUDE \"a\"\n", dir);
    EXPECT_EQ(kolm_test::last_message(loop, dir), "Error in b.txt line 2: file includes itself");
    // A chain deeper than the cap stops at the including line.
    for (int i = 0; i < 20; ++i)
        dir.write("n" + std::to_string(i) + ".txt", "INCLUDE \"n" + std::to_string(i + 1) + "\"\n");
    dir.write("n20.txt", "");
    Compiled deep;
    kolm_test::compile_text(deep, "INCLUDE \"n0\"\n", dir);
    EXPECT_EQ(kolm_test::last_message(deep, dir), "Error in n15.txt line 1: includes nested too deep");
}

TEST(Compiler, RunningOutOfArenaIsACompileError) {
    TempDir dir;
    std::string text = HEAD;
    for (int i = 0; i < 200; ++i) text += "BUFFER &w" + std::to_string(i) + " 100 \"\"\n";
    Compiled c;
    kolm_test::compile_text(c, text, dir, 4000);
    EXPECT_LT(c.status, 0);
    EXPECT_NE(kolm_test::last_message(c, dir).find(": no memory left"), std::string::npos) << c.log.out;
    EXPECT_LE(c.d.arena.used, 4000u);
}

}  // namespace
