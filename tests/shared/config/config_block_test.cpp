// The block layout: every named field lands on its offset, and the shipped
// defaults are the published ones, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/config/config_block.h"
#include "shared/config/config_defaults.h"
#include "shared/config/config_image.h"
#include "support/tests_config_defaults.h"

namespace shared::config {
namespace {

// Checks the configuration block from both sides: values written through setters must appear at
// fixed byte offsets, and the shipped defaults must read back through getters. FieldCase hides
// each field's type behind a 32-bit get and set, so one loop can test fields of 1, 2 and 4 bytes.
// The file name, the keyboard string and the macros have length rules of their own and are tested
// separately. The last tests compare whole blocks.
struct FieldCase {
    const char* name;
    std::size_t offset;
    int size;  // 1, 2 or 4 bytes
    std::function<std::uint32_t(const ConfigBlock&)> get;
    std::function<void(ConfigBlock&, std::uint32_t)> set;
};

// The field name serves as label, getter and, pasted after set_, setter. The braces in the getter
// refuse a narrowing conversion, so an accessor returning a signed byte would not compile.
#define BYTE_FIELD(f, off) \
    FieldCase{#f, off, 1, [](const ConfigBlock& c) { return std::uint32_t{c.f()}; }, \
              [](ConfigBlock& c, std::uint32_t v) { c.set_##f(static_cast<std::uint8_t>(v)); }}
// The getter goes through uint16_t because some words are signed: 0xB1C2 read as int16_t is
// negative and would widen to 0xFFFFB1C2, which no longer equals the value set.
#define WORD_FIELD(f, off, T) \
    FieldCase{#f, off, 2, [](const ConfigBlock& c) { return std::uint32_t(static_cast<std::uint16_t>(c.f())); }, \
              [](ConfigBlock& c, std::uint32_t v) { c.set_##f(static_cast<T>(v)); }}

std::vector<FieldCase> field_cases() {
    // The gaps between offsets are where the other tests work: 61 to 141 is the file name, 144 to
    // 1103 the macros and 1109 to 1123 the keyboard string.
    return {
        BYTE_FIELD(A_GEN, 0), BYTE_FIELD(A_FILE, 1), BYTE_FIELD(A_STATUS, 4), BYTE_FIELD(A_SSEDIT, 7),
        BYTE_FIELD(A_PARAMHI, 12), BYTE_FIELD(A_NOTEHI, 15), BYTE_FIELD(A_MENUHISEL, 19),
        BYTE_FIELD(A_GPUNCH, 24), BYTE_FIELD(A_MSINFO, 26), BYTE_FIELD(A_MSERR, 27), BYTE_FIELD(A_MSWORK, 28),
        WORD_FIELD(BLASTERADD, 29, std::uint16_t), WORD_FIELD(BLASTERINT, 31, std::uint16_t),
        FieldCase{"SYSEXPAUSE", 33, 4, [](const ConfigBlock& c) { return c.SYSEXPAUSE(); },
                  [](ConfigBlock& c, std::uint32_t v) { c.set_SYSEXPAUSE(v); }},
        BYTE_FIELD(METRONOME, 37), WORD_FIELD(beat_divisor, 38, std::uint16_t),
        WORD_FIELD(bar_divisor, 40, std::uint16_t), BYTE_FIELD(metro_bank, 42), BYTE_FIELD(metro_channel, 43),
        BYTE_FIELD(bar_note, 44), BYTE_FIELD(bar_velocity, 45), BYTE_FIELD(beat_note, 46),
        BYTE_FIELD(beat_velocity, 47), BYTE_FIELD(MIDITHRU, 48), BYTE_FIELD(MIDIFLASH, 49), BYTE_FIELD(BACKUP, 50),
        WORD_FIELD(TEMPO, 51, std::int16_t), BYTE_FIELD(local_mode, 53), BYTE_FIELD(local_state, 54),
        BYTE_FIELD(SYNCHRO, 55), BYTE_FIELD(PANIC, 56), WORD_FIELD(record_countdown, 57, std::int16_t),
        WORD_FIELD(play_countdown, 59, std::int16_t), BYTE_FIELD(save_format, 142), BYTE_FIELD(AUTO, 143),
        BYTE_FIELD(ZAP, 1104), WORD_FIELD(BLASTERTYPE, 1105, std::int16_t), BYTE_FIELD(master_volume, 1107),
        BYTE_FIELD(fm_volume, 1108), BYTE_FIELD(METROBLINK, 1124),
    };
}

TEST(ConfigBlockLayout, EachFieldIsLittleEndianAtItsOffset) {
    for (const auto& f : field_cases()) {
        ConfigBlock c;
        // The bytes within each wider value differ, so a swapped order shows: 0xB1C2 must be
        // stored as C2, then B1.
        const std::uint32_t value = f.size == 1 ? 0xA5u : f.size == 2 ? 0xB1C2u : 0x12345678u;
        f.set(c, value);
        EXPECT_EQ(f.get(c), value) << f.name;
        // The whole block is scanned, not just the field, so a setter that spills into a neighbour
        // fails too. This relies on a new ConfigBlock being all zero.
        for (std::size_t i = 0; i < CONFIG_BLOCK_SIZE; ++i) {
            const bool inside = i >= f.offset && i < f.offset + static_cast<std::size_t>(f.size);
            const std::uint8_t want = inside ? static_cast<std::uint8_t>(value >> (8 * (i - f.offset))) : 0;
            ASSERT_EQ(c.bytes()[i], want) << f.name << " byte " << i;
        }
    }
}

TEST(ConfigBlockLayout, MacrosLieAt144PlusNinetySixEach) {
    ConfigBlock c;
    c.set_macro_word(3, 0, 0x0141);
    // Word 47 is the last of the 48 in a macro: 144 + 96 * 9 + 2 * 47 = 1102, so the macros end
    // just before ZAP at 1104.
    c.set_macro_word(9, 47, -1);
    EXPECT_EQ(c.bytes()[144 + 96 * 3], 0x41);
    EXPECT_EQ(c.bytes()[144 + 96 * 3 + 1], 0x01);
    EXPECT_EQ(c.bytes()[1102], 0xFF);
    EXPECT_EQ(c.bytes()[1103], 0xFF);
}

TEST(ConfigBlockLayout, FilenameAndKeyboard) {
    ConfigBlock c;
    EXPECT_TRUE(c.set_FILENAME("SONG.KOL"));
    EXPECT_EQ(c.FILENAME(), "SONG.KOL");
    EXPECT_EQ(c.bytes()[61], 'S');
    EXPECT_EQ(c.bytes()[61 + 8], 0);

    // 80 characters fit; an 81st is cut, and the zero byte is kept.
    const std::string longest(80, 'x');
    EXPECT_TRUE(c.set_FILENAME(longest));
    EXPECT_EQ(c.FILENAME(), longest);
    // False reports the cut, yet the first 80 characters are still stored. The field is 81 bytes
    // long, 61 to 141, with the last one kept for the zero.
    EXPECT_FALSE(c.set_FILENAME(longest + "y"));
    EXPECT_EQ(c.FILENAME(), longest);
    EXPECT_EQ(c.bytes()[141], 0);
    EXPECT_EQ(c.bytes()[142], 0) << "save_format must not be touched";

    EXPECT_TRUE(c.set_KEYBOARD("0123456789abcde"));
    EXPECT_EQ(c.KEYBOARD(), "0123456789abcde");
    EXPECT_EQ(c.bytes()[1109], '0');
    EXPECT_EQ(c.bytes()[1123], 'e');
    // The string is exactly 15 characters with no zero byte after it, since METROBLINK follows at
    // 1124. A wrong length is refused and the old string stays, unlike an overlong file name.
    EXPECT_FALSE(c.set_KEYBOARD("short"));
    EXPECT_EQ(c.KEYBOARD(), "0123456789abcde");
}

TEST(ConfigBlockMacros, KeysUpToTheEndMark) {
    ConfigBlock c = shipped_config();
    EXPECT_TRUE(c.MACRO(0).empty()) << "a macro whose first word is -1 is empty";

    std::vector<std::int16_t> keys(47);
    // Keys from 300 up do not fit in a byte, so the comparison also proves that both halves of
    // each word are kept.
    for (int i = 0; i < 47; ++i) keys[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(300 + i);
    ASSERT_TRUE(c.set_MACRO(2, keys));
    EXPECT_EQ(c.MACRO(2), keys);
    EXPECT_EQ(c.macro_word(2, 47), -1) << "47 keys put the -1 in the 48th word";

    // Writing a short macro over the full one shows the clearing: word 3 held 303 before this
    // call.
    ASSERT_TRUE(c.set_MACRO(2, std::vector<std::int16_t>{65, 66}));
    EXPECT_EQ(c.MACRO(2), (std::vector<std::int16_t>{65, 66}));
    EXPECT_EQ(c.macro_word(2, 2), -1);
    EXPECT_EQ(c.macro_word(2, 3), 0) << "words after the -1 are cleared";

    keys.push_back(1);
    // A macro that is too long is refused whole, not cut, so the two keys stored before remain.
    EXPECT_FALSE(c.set_MACRO(2, keys)) << "48 keys leave no room for the -1";
    EXPECT_EQ(c.MACRO(2), (std::vector<std::int16_t>{65, 66}));
    EXPECT_TRUE(c.MACRO(1).empty()) << "neighbours untouched";
    EXPECT_TRUE(c.MACRO(3).empty()) << "neighbours untouched";
}

TEST(ConfigDefaults, ShippedBlockIsThePublishedTable) {
    const auto expected = test::expected_defaults();
    const ConfigBlock shipped = shipped_config();
    // The assertion stops at the first differing byte, whose index can be looked up among the
    // offsets in field_cases.
    for (std::size_t i = 0; i < CONFIG_BLOCK_SIZE; ++i)
        ASSERT_EQ(shipped.bytes()[i], expected[i]) << "byte " << i;
}

TEST(ConfigDefaults, NamedValues) {
    // These go through the getters, so an accessor reading the wrong offset fails here even when
    // the table of bytes is right.
    const ConfigBlock c = shipped_config();
    EXPECT_EQ(c.A_GEN(), 0x70);
    EXPECT_EQ(c.A_MSWORK(), 0xFE);
    EXPECT_EQ(c.BLASTERADD(), 0x220);
    EXPECT_EQ(c.SYSEXPAUSE(), 10000u);
    EXPECT_EQ(c.TEMPO(), 120);
    EXPECT_EQ(c.local_state(), 0x1E);
    EXPECT_EQ(c.PANIC(), 0x06);
    EXPECT_EQ(c.FILENAME(), "NONAME.KOL");
    EXPECT_EQ(c.ZAP(), 0xE0);
    EXPECT_EQ(c.BLASTERTYPE(), 4);
    EXPECT_EQ(c.KEYBOARD(), "aqwsxdcvgbhnj,;");
    EXPECT_EQ(c.METROBLINK(), 1);
}

TEST(ConfigDefaults, StoredBlockOfThisProgramIsTheShippedOne) {
    EXPECT_EQ(config_stored(), shipped_config());
    // If the line above holds and this one fails, config_load has altered a block that was already
    // good.
    EXPECT_EQ(config_load(), shipped_config()) << "the shipped block needs no mending";
}

}  // namespace
}  // namespace shared::config
