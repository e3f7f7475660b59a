/*
 * Checks the key name table and the code page 437 conversion against fixed values. Names are
 * looked up both ways, from name to code and back, and the table is walked for its size, for codes
 * used twice and for the Alt letters. The glyph test compares a few characters, then sends bytes 1
 * to 255 to Unicode and back.
 */
#include <gtest/gtest.h>

#include <set>

#include "shared/screen/cp437.h"
#include "shared/screen/key_codes.h"
#include "shared/screen/key_names.h"

namespace shared::screen {
namespace {

TEST(KeyNames, TableMatchesTheNamedCodes) {
    struct Case {
        const char* name;
        KeyCode code;
    } cases[] = {
        {"UP", key::UP},           {"^PGDOWN", 374},      {"aPGUP", 409},      {"^BACKSP", 639},
        {"BACKSP", 520},           {"^ENTER", 10},        {"BACKTAB", 271},    {"F10", 324},
        {"F11", 389},              {"^F9", 358},          {"aF1", 360},        {"MACRO0", 385},
        {"MACRO9", 384},           {"aQ", 272},           {"aM", 306},         {"aX", 301},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_code_of(c.name), c.code) << c.name;
        EXPECT_EQ(key_name_of(c.code), c.name) << c.code;
    }
    EXPECT_EQ(key_names().size(), 99u);
    // A set drops duplicates, so it reaches 99 only when no two names share a code.
    std::set<KeyCode> codes;
    for (const KeyName& k : key_names()) codes.insert(k.code);
    EXPECT_EQ(codes.size(), 99u) << "every name has its own code";
    // Lookup respects case: "up" finds nothing although "UP" is there. 97 is a plain 'a', which
    // has no name and gives empty text.
    EXPECT_EQ(key_code_of("up"), NO_KEY);
    EXPECT_EQ(key_name_of(97), "");
}

TEST(KeyNames, AltLettersFollowTheScanCodes) {
    for (const KeyName& k : key_names()) {
        // Picks two-character names such as "aQ", where alt_letter('Q') must give 272; longer ones
        // such as "aF1" are passed over.
        if (k.name.size() == 2 && k.name[0] == 'a') {
            EXPECT_EQ(alt_letter(k.name[1]), k.code) << k.name;
        }
    }
    EXPECT_EQ(alt_of_char('1'), key::MACRO1);
    EXPECT_EQ(alt_of_char('0'), key::MACRO0);
    EXPECT_EQ(alt_of_char('~'), NO_KEY);
}

TEST(Cp437, GlyphsTheSuiteDrawsAndTheRoundTrip) {
    EXPECT_EQ(cp437_to_unicode(0xDC), U'\u2584');
    EXPECT_EQ(cp437_to_unicode(0xBF), U'\u2510');
    EXPECT_EQ(cp437_to_unicode(0xF0), U'\u2261');
    EXPECT_EQ(cp437_to_unicode(0x07), U'\u2022');
    EXPECT_EQ(cp437_to_unicode(0x1D), U'\u2194');
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    // Starts at 1 because byte 0 gives a space, and a space has to map back to 32.
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(c))), c) << c;
    std::string s;
    append_utf8(s, U'\u2584');
    EXPECT_EQ(s, "\xE2\x96\x84");
}

}  // namespace
}  // namespace shared::screen
