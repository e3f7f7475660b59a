// The compiled description file: a round trip keeps everything, and a file
// with any byte changed or cut short is refused or loads soundly.
#include <gtest/gtest.h>

#include "support/compile_text.h"
#include "patchedit/lang/check.h"
#include "patchedit/lang/compiled_file.h"
#include "patchedit/lang/debug_dump.h"

namespace {

using namespace patchedit::lang;
using kolm_test::Compiled;
using kolm_test::TempDir;

const char* const DESC =
    "LISTDEF &l\n0 \"Sine\"\n1 \"Saw\"\nLISTEND\n"
    "OUT &hello F0 7D 01 F7\n"
    "EDITOR \"t\" &hello\n"
    "PAGE &p \"P\" \"page\" &hello\n"
    "BOX &b &p \"B\" 0 0 20d 10d \"\"\n"
    "NUM &a &b \"A\" 0 7F 10 1 \"\"\n"
    "CHOICE &c &b \"C\" &l 0 1 0 1 -4 \"\"\n"
    "STRING &s &b \"S\" 20 7E 4 \"ab\" \"\"\n"
    "GLOBAL &g +(&a,S(&s,0,2)) \"\"\n"
    "BUFFER &w 4 \"\"\n"
    "TABLE/C &t &b \"T\" &a 0 3 &l 0 1 0 1 5 \"\"\n"
    "OUT #m F0 {c &a i(&g) }c F7\n"
    "CHGBUF &w 1 2 3\n"
    "RECEIVE &r &b \"R\" &m &w 1 0 5 8 'e' \"\"\n"
    "MULTIBOX &mb &p $c\n"
    "BOX &s0 &mb \"S0\" 0 0 5 5 \"\"\n"
    "NUM &in0 &s0 \"I\" 0 7F 10 1 \"\"\n";

TEST(CompiledFile, RoundTripKeepsTheDescriptionAndItsValues) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c, DESC, dir);
    ASSERT_EQ(c.status, 1) << c.log.out;
    c.d.elements[c.d.find_element("a")].value = 99;
    const std::vector<std::uint8_t> bytes = encode_compiled(c.d, c.log.files);
    Description back;
    back.arena.size = 1u << 20;
    DecodedCompiled r = decode_compiled(bytes, back);
    ASSERT_TRUE(r.ok) << r.fault;
    EXPECT_EQ(dump_description(back), dump_description(c.d));
    EXPECT_EQ(back.arena.used, c.d.arena.used);
    ASSERT_EQ(r.sources.size(), 1u);
    EXPECT_EQ(r.sources[0].path, c.log.files[0].path);
    EXPECT_EQ(back.elements[back.find_element("a")].value, 99);
    // A smaller arena than the description used refuses it.
    Description small;
    small.arena.size = 100;
    EXPECT_FALSE(decode_compiled(bytes, small).ok);
}

TEST(CompiledFile, AnyChangedOrMissingByteIsRefusedOrLoadsSoundly) {
    TempDir dir;
    Compiled c;
    kolm_test::compile_text(c, DESC, dir);
    ASSERT_EQ(c.status, 1) << c.log.out;
    const std::vector<std::uint8_t> good = encode_compiled(c.d, c.log.files);
    int accepted = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> bad = good;
            bad[i] ^= flip;
            Description d;
            d.arena.size = 1u << 20;
            EXPECT_FALSE(decode_compiled(bad, d).ok) << "byte " << i;  // the checksum catches it
            Description u;
            u.arena.size = 1u << 20;
            if (decode_compiled(bad, u, false).ok) {
                ++accepted;
                EXPECT_EQ(check_description(u), "") << "byte " << i;
            }
        }
    }
    EXPECT_GT(accepted, 0);  // values and texts may change and still load
    for (std::size_t n = 0; n < good.size(); ++n) {
        Description d;
        d.arena.size = 1u << 20;
        EXPECT_FALSE(decode_compiled(std::span(good).first(n), d, false).ok) << "cut at " << n;
    }
}

TEST(CompiledFile, PathBesideTheSourceOrInTheCache) {
    TempDir dir;
    EXPECT_EQ(compiled_path(dir.file("synth.txt"), "/cache"), dir.file("synth.kpe"));
    EXPECT_EQ(compiled_path(dir.file("synth"), "/cache"), dir.file("synth.kpe"));
    const std::string ro = compiled_path("/nonexistent-a/synth.txt", "/cache/kolm");
    EXPECT_EQ(ro.rfind("/cache/kolm/synth-", 0), 0u) << ro;
    EXPECT_NE(ro, compiled_path("/nonexistent-b/synth.txt", "/cache/kolm"));
}

}  // namespace
