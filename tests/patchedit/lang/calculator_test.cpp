// The calculator on a table of expressions: values, status codes, the 16-bit
// wrap-around and the errors that keep a node's previous value.
#include <gtest/gtest.h>

#include "support/compile_text.h"
#include "patchedit/lang/calculator.h"
#include "patchedit/lang/items.h"

namespace {

using namespace patchedit::lang;
using kolm_test::Compiled;
using kolm_test::TempDir;

// Elements the expressions below read.
const char* const BASE =
    "EDITOR \"calc\"\n"
    "PAGE &p \"P\" \"\"\n"
    "BOX &b &p \"B\" 0 0 20d 10d \"\"\n"
    "NUM &n &b \"N\" -100d 100d 5 1 \"\"\n"
    "STRING &s &b \"S\" 0 FF 3 \"AB\" \"\"\n"
    "BUFFER &w 3 \"\"\n"
    "TABLE/N &t &b \"T\" &n 0 4 0 7F 9 1 \"\"\n"
    "OUT &m 1 2 3\n";

struct Case {
    const char* expr;
    int value;
    int status;
};

class Calc : public ::testing::Test {
protected:
    void SetUp() override {
        kolm_test::compile_text(c, BASE, dir);
        ASSERT_EQ(c.status, 1) << c.log.out;
        Description& d = c.d;
        d.elements[d.find_element("s")].text[0] = static_cast<char>(0xF0);
        d.elements[d.find_element("w")].words = {-1, 300, 7};
    }
    CalcResult eval(const std::string& text) {
        Index before = static_cast<Index>(c.d.nodes.size());
        ParsedItems p = parse_items(c.d, text);
        EXPECT_EQ(p.error, ItemError::none) << text;
        EXPECT_FALSE(p.items.empty()) << text;
        (void)before;
        Calculator calc(c.d);
        return calc.evaluate(p.items.front());
    }
    TempDir dir;
    Compiled c;
};

TEST_F(Calc, ExpressionTable) {
    const Case cases[] = {
        {"+(1,2,3)", 6, 1},
        {"-(10d,1,2)", 7, 1},
        {"/(7,0)", 0, CALC_DIVISION},
        {"%(7,0)", 0, CALC_DIVISION},
        {"/(-8000h,-1)", -32768, 1},
        {"%(-8000h,-1)", 0, 1},
        {"*(100h,100h)", 0, 1},
        {"+(7FFFh,1)", -32768, 1},
        {"?(0,5)", 0, 1},
        {"?(1,5,6)", 5, 1},
        {"?(0,5,6)", 6, 1},
        {"?(0,5,6,7)", 0, CALC_ARGUMENT_COUNT},
        {"J(5,4,10,20,30)", 0x20, 1},
        {"J(9,4,10,20,30)", 0, 1},
        {"j(50d,0,1,40d,2,80d,3)", 2, 1},
        {"c(F0,4,2)", 3, 1},
        {"c(F0,4,2,1)", 0, CALC_ARGUMENT_COUNT},
        {"n(1,4,2,0)", 0x12, 1},
        {"n(1,4,2)", 0, CALC_ARGUMENT_COUNT},
        {"m(7F,1)", 255, 1},
        {"M(-1,1)", 511, 1},
        {"m(1,2,3)", 0, CALC_ARGUMENT_COUNT},
        {"=(3,3,3)", 1, 1},
        {"=(3,3,4)", 0, 1},
        {">(5,1,4)", 1, 1},
        {"<(5,1,9)", 0, 1},
        {"d(5,1,9)", 1, 1},
        {"t(5,0,2)", 1, 1},
        {"t(5,1)", 0, 1},
        {"t(5,16d)", 0, 1},
        {"&(F0,3C)", 0x30, 1},
        {"|(F0,0F)", 0xFF, 1},
        {"s(FF)", -1, 1},
        {"s(1,2)", 0, CALC_ARGUMENT_COUNT},
        {"!(0)", 1, 1},
        {"b(1FF)", 0x7F, 1},
        {"B(3FFF)", 0x7F, 1},
        {"y(1234)", 0x34, 1},
        {"Y(1234)", 0x12, 1},
        {"i(1234)", 0x1234, 1},
        {"I(1,2)", 0, CALC_ARGUMENT_COUNT},
        {"l(1,4)", 16, 1},
        {"l(1,16d)", 0, 1},
        {"l(1,-1)", 1, 1},
        {"r(-8000h,3)", -4096, 1},
        {"r(-8000h,20d)", -1, 1},
        {"r(4000,20d)", 0, 1},
        {"r(40,-2)", 0x40, 1},
        {".(1,10,20,30)", 0x20, 1},
        {".(7,10,20)", 0, 1},
        {"P(5)", 5, 1},
        {"z(1,/(1,0))", 0, 0},
        {"+(1,z(2),3)", 1, 0},
        {":(&s,0)", -16, 1},
        {";(&s,0)", 240, 1},
        {":(&s,3)", 0, CALC_RANGE},
        {":(&w,1)", 300, 1},
        {";(&w,0)", 255, 1},
        {":(&n,0)", 0, CALC_WRONG_KIND},
        {":(&w)", 0, CALC_ARGUMENT_COUNT},
        {"S(&w,2,3)", 7, 1},
        {"p(&s)", 0, 1},
        {"p(&n)", 0, CALC_WRONG_KIND},
        {"p(&t)", 3, 1},
        {"v(&t)", 9, 1},
        {"v(&s)", -16, 1},
        {"v(&n)", 5, 1},
        {"v(&n,1)", 0, CALC_ARGUMENT_COUNT},
        {"&w", -1, 1},
        {"&s", -16, 1},
        {"&m", 0, 1},
        {"\"xyz\"", 'x', 1},
        {"'A'", 65, 1},
        {"-5d", -5, 1},
        {"FFFF", -1, 1},
        {"101b", 5, 1},
    };
    for (const Case& k : cases) {
        CalcResult r = eval(k.expr);
        EXPECT_EQ(r.status, k.status) << k.expr;
        if (r.status >= 0) {
            EXPECT_EQ(r.value, k.value) << k.expr;
        }
    }
}

TEST_F(Calc, FailedNodeKeepsItsValueAndTheFirstErrorIsRemembered) {
    ParsedItems p = parse_items(c.d, "/(7,&n)");
    ASSERT_EQ(p.error, ItemError::none);
    Calculator calc(c.d);
    calc.set_computing(c.d.find_element("n"));
    EXPECT_EQ(calc.evaluate(p.items[0]).value, 1);  // 7 / 5
    c.d.elements[c.d.find_element("n")].value = 0;
    CalcResult r = calc.evaluate(p.items[0]);
    EXPECT_EQ(r.status, CALC_DIVISION);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(calc.first_error().code, CALC_DIVISION);
    EXPECT_EQ(calc.first_error().element, c.d.find_element("n"));
    calc.evaluate(parse_items(c.d, "s(1,2)").items[0]);
    EXPECT_EQ(calc.first_error().code, CALC_DIVISION);  // the first one stays
}

TEST_F(Calc, ValueListsExpandStringsArraysSlicesAndMessages) {
    struct ListCase {
        const char* items;
        std::vector<Value> want;
        int status;
    };
    const ListCase cases[] = {
        {"\"AB\" 5 z(9) &w", {'A', 'B', 5, -1, 300, 7}, 1},
        {"S(&w,1,99) S(\"hello\",3,5)", {300, 7, 'l', 'o'}, 1},
        {"&m &s", {1, 2, 3, -16, 'B', ' '}, 1},
        {"S(&w,3,4)", {}, CALC_RANGE},
        {"S(&w,1)", {}, CALC_ARGUMENT_COUNT},
    };
    for (const ListCase& k : cases) {
        ItemList list;
        std::string text = k.items;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t sp = text.find(' ', pos);
            if (sp == std::string::npos) sp = text.size();
            ParsedItems p = parse_items(c.d, text.substr(pos, sp - pos));
            ASSERT_EQ(p.error, ItemError::none) << k.items;
            list.push_back(p.items[0]);
            pos = sp + 1;
        }
        c.d.item_lists.push_back(list);
        Calculator calc(c.d);
        std::vector<Value> out;
        EXPECT_EQ(calc.build_values(static_cast<Index>(c.d.item_lists.size() - 1), out, 100), k.status) << k.items;
        if (k.status == 1) {
            EXPECT_EQ(out, k.want) << k.items;
        }
    }
    // The capacity cuts the list.
    c.d.item_lists.push_back({parse_items(c.d, "\"ABCDEF\"").items[0]});
    Calculator calc(c.d);
    std::vector<Value> out;
    calc.build_values(static_cast<Index>(c.d.item_lists.size() - 1), out, 4);
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(Calc, ParseErrors) {
    const std::pair<const char*, ItemError> cases[] = {
        {"+(1,&nothing)", ItemError::unknown_variable},
        {"+(1,(2)", ItemError::parentheses},
        {"b", ItemError::bad_number},
        {"+(1,xyz)", ItemError::bad_number},
        {"+(1,'a)", ItemError::char_quote},
        {"+(1,\"abc)", ItemError::string_quote},
        {"+(1,2)x", ItemError::syntax},
        {"+(1,'ab')", ItemError::char_quote},
        {"123456", ItemError::bad_number},
        {"-8001h", ItemError::bad_number},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_items(c.d, text).error, want) << text;
    // Nesting deeper than the parser goes is refused, not recursed into.
    std::string deep;
    for (int i = 0; i < ITEM_MAX_DEPTH + 5; ++i) deep += "+(";
    deep += "1";
    for (int i = 0; i < ITEM_MAX_DEPTH + 5; ++i) deep += ")";
    EXPECT_EQ(parse_items(c.d, deep).error, ItemError::syntax);
    // "&(" is the AND operator, not a reference.
    ParsedItems p = parse_items(c.d, "&(6,3)");
    ASSERT_EQ(p.error, ItemError::none);
    Calculator calc(c.d);
    EXPECT_EQ(calc.evaluate(p.items[0]).value, 2);
}

}  // namespace
