/*
 * Checks how configuration text becomes bytes in a ConfigBlock: text into lines, a line into key
 * and values, values into the key's fields. The value, text and failure tests go through apply(),
 * which starts from a new copy of the shipped block, so no case sees what another wrote. Expected
 * values are the stored bytes, after clamping or packing, not the numbers typed. The last test
 * covers the text helpers without a block.
 */
#include "tools/config/cfg_keys.h"

#include <gtest/gtest.h>

#include "shared/config/config_defaults.h"
#include "tools/config/cfg_text.h"

namespace tools::config {
namespace {

using shared::config::ConfigBlock;
namespace off = shared::config::offset;

struct Applied {
    bool ok;
    ConfigBlock block;
};

// Does not ask cfg_ignored() first, so a blank or comment line given here would go to cfg_apply()
// like any other.
Applied apply(const std::string& line) {
    Applied a{false, shared::config::shipped_config()};
    const CfgLine t = cfg_tokens(line);
    a.ok = cfg_apply(t.key, t.values, a.block).ok;
    return a;
}

// A key with several fields answers with the offset of the one its first value fills: METROBEEP
// gives beat_divisor, although its second value goes to bar_divisor.
TEST(CfgKeys, EveryKeyLandsOnItsField) {
    EXPECT_EQ(cfg_key_offset("A_GEN"), off::A_GEN);
    EXPECT_EQ(cfg_key_offset("A_MSWORK"), 28u);
    EXPECT_EQ(cfg_key_offset("BLASTERADD"), off::BLASTERADD);
    EXPECT_EQ(cfg_key_offset("METROBEEP"), off::beat_divisor);
    EXPECT_EQ(cfg_key_offset("METROMIDI"), off::metro_bank);
    EXPECT_EQ(cfg_key_offset("LOCALCTRL"), off::local_mode);
    EXPECT_EQ(cfg_key_offset("COUNTDOWN"), off::record_countdown);
    EXPECT_EQ(cfg_key_offset("FILENAME"), off::FILENAME);
    EXPECT_EQ(cfg_key_offset("AUTO"), off::AUTO);
    EXPECT_EQ(cfg_key_offset("MACRO9"), off::MACRO0 + 9 * 96);
    EXPECT_EQ(cfg_key_offset("ZAP"), off::ZAP);
    EXPECT_EQ(cfg_key_offset("MIXER"), off::master_volume);
    EXPECT_EQ(cfg_key_offset("KEYBOARD"), off::KEYBOARD);
    EXPECT_EQ(cfg_key_offset("METROBLINK"), off::METROBLINK);
    EXPECT_EQ(cfg_keys().size(), 60u);
    EXPECT_EQ(cfg_key_offset("a_gen"), NO_KEY);  // keys are case-sensitive
}

// Values at and beyond their ranges, and the stored form of each key.
TEST(CfgKeys, ValuesAreStoredInTheirFieldsForm) {
    // A_MSERR packs three values into a byte: 12 + 16 * 15 + 128 makes 380, kept as 124. AUTO
    // gives each value a bit, lowest first, so 1 0 1 is 1 + 4 = 5. METROMIDI's first number counts
    // from 1: 17 becomes 16, bank 1 and channel 0, while 40 is held to 32 and becomes 31, channel
    // 15; wrapping would give channel 7. LOCALCTRL stores 16 plus its second value less one, so 15
    // gives 0x1E. ZAP sets the top bit when its first value is 0.
    struct Case {
        const char* line;
        std::size_t at;
        int width;
        long want;
    } cases[] = {
        {"A_GEN 0 7 0", 0, 1, 0x70},
        {"A_MSERR 12 15 1", 27, 1, (12 + 16 * 15 + 128) & 0xFF},  // not range-checked: wraps
        {"BLASTERADD 330", off::BLASTERADD, 2, 0x330},
        {"BLASTERINT 5", off::BLASTERINT, 2, 5},
        {"SYSEXPAUSE 500", off::SYSEXPAUSE, 4, 200000},
        {"SYSEXPAUSE -3", off::SYSEXPAUSE, 4, 0},
        {"METRONOME 1 1", off::METRONOME, 1, 3},
        {"METROBEEP 100 20000", off::beat_divisor, 2, 200},
        {"METROBEEP 100 20000", off::bar_divisor, 2, 10000},
        {"METROMIDI 17 0 0 128 200", off::metro_bank, 1, 1},
        {"METROMIDI 17 0 0 128 200", off::metro_channel, 1, 0},
        {"METROMIDI 17 0 0 128 200", off::bar_velocity, 1, 1},
        {"METROMIDI 17 0 0 128 200", off::beat_note, 1, 127},
        {"METROMIDI 40 1 1 1 1", off::metro_channel, 1, 15},
        {"MIDITHRU 7", off::MIDITHRU, 1, 7},
        {"TEMPO 300", off::TEMPO, 2, 239},
        {"TEMPO 1", off::TEMPO, 2, 6},
        {"LOCALCTRL 5 15", off::local_mode, 1, 2},
        {"LOCALCTRL 5 15", off::local_state, 1, 0x1E},
        {"LOCALCTRL 0 99", off::local_state, 1, 16 + 15},
        {"SYNCHRO 4", off::SYNCHRO, 1, 3},
        {"PANIC 1 0 5", off::PANIC, 1, 5},
        {"COUNTDOWN 300 2000", off::record_countdown, 2, 300},
        {"COUNTDOWN 300 2000", off::play_countdown, 2, 1000},
        {"FILENAME song.kol 9", off::save_format, 1, 2},
        {"AUTO 1 0 1", off::AUTO, 1, 5},
        {"ZAP 0 60", off::ZAP, 1, 0x80 | 60},
        {"ZAP 1 200", off::ZAP, 1, 127},
        {"BLASTERTYPE 6", off::BLASTERTYPE, 2, 6},
        {"MIXER 3 6", off::master_volume, 1, 3},
        {"MIXER 3 6", off::fm_volume, 1, 6},
        {"MIXER 9 -1", off::master_volume, 1, 7},
        {"METROBLINK 5", off::METROBLINK, 1, 1},
        {"MACRO1 65 328 -1", off::MACRO0 + 96, 2, 65},
        {"MACRO1 65 328 -1", off::MACRO0 + 96 + 4, 2, 0xFFFF},
        {"TEMPO 100x", off::TEMPO, 2, 100},  // what follows the digits is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Applied a = apply(c.line);
        ASSERT_TRUE(a.ok);
        // Fields are read back unsigned, so a macro's end mark typed as -1 is compared as 0xFFFF.
        const long got = c.width == 1 ? a.block.u8(c.at) : c.width == 2 ? a.block.u16(c.at) : a.block.u32(c.at);
        EXPECT_EQ(got, c.want);
    }
}

TEST(CfgKeys, FilenameAndKeyboardAreText) {
    const Applied name = apply("FILENAME " + std::string(60, 'x') + " 1");
    ASSERT_TRUE(name.ok);
    EXPECT_EQ(name.block.u8(off::FILENAME + 43), 'x');
    EXPECT_EQ(name.block.u8(off::FILENAME + 44), 0);  // cut to 44 and terminated

    // Commas and full stops belong to the row and do not separate values; the 15 characters fill
    // bytes 0 to 14.
    const Applied row = apply("KEYBOARD zsxdcvgbhnjm,l.");
    ASSERT_TRUE(row.ok);
    EXPECT_EQ(row.block.u8(off::KEYBOARD), 'z');
    EXPECT_EQ(row.block.u8(off::KEYBOARD + 14), '.');
}

TEST(CfgKeys, LinesThatFail) {
    for (const char* line : {
             "NOSUCHKEY 1",
             "\tTEMPO 120",             // a leading tab makes an empty key
             "TEMPO",                   // missing value
             "TEMPO fast",              // not a number
             "METRONOME 1",             // the second value is missing
             "KEYBOARD abc",            // not 15 characters
             "MACRO2 1 2 3",            // no end mark
             "METROMIDI 1 60 100 60 x", // a bad value late in the line
         }) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(apply(line).ok);
    }
    // A macro has 96 bytes at two bytes a code, so 48 codes fill it and leave no room for the end
    // mark.
    std::string full = "MACRO1";
    for (int i = 0; i < 48; ++i) full += " 65";
    EXPECT_FALSE(apply(full).ok) << "48 codes without -1";
    std::string fits = "MACRO1";
    for (int i = 0; i < 47; ++i) fits += " 65";
    EXPECT_TRUE(apply(fits + " -1").ok) << "47 codes and the end mark";
}

TEST(CfgText, LinesAreCutAndTokenised) {
    // The line has 9 + 1200 + 1 characters, so the x falls past the cut and would make a fourth
    // line if the remainder were kept.
    const std::string longline = "TEMPO 100" + std::string(1200, ' ') + "x";
    const auto lines = cfg_lines("A_GEN 1 2 3\r\n" + longline + "\nMIXER 1 2\n\x1A");
    ASSERT_EQ(lines.size(), 3u) << "the rest of a long line is no line of its own";
    EXPECT_EQ(lines[0], "A_GEN 1 2 3");
    EXPECT_EQ(lines[1].size(), CFG_LINE_MAX);
    EXPECT_EQ(lines[2], "MIXER 1 2");

    EXPECT_TRUE(cfg_ignored(""));
    EXPECT_TRUE(cfg_ignored("# comment"));
    EXPECT_TRUE(cfg_ignored(" TEMPO 100"));
    // Unlike a leading space, a leading tab does not hide the line: it yields an empty key, which
    // cfg_apply() refuses.
    EXPECT_FALSE(cfg_ignored("\tTEMPO 100"));

    const CfgLine t = cfg_tokens("FILENAME   " + std::string(70, 'a') + "\t 2");
    EXPECT_EQ(t.key, "FILENAME");
    ASSERT_EQ(t.values.size(), 2u);
    EXPECT_EQ(t.values[0].size(), CFG_TOKEN_MAX);
    EXPECT_EQ(cfg_tokens("\tTEMPO 1").key, "");
}

}  // namespace
}  // namespace tools::config
