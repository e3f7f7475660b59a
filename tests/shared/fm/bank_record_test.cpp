// The 28 editor parameters of a record and back.
#include "shared/fm/bank_instrument.h"

#include <gtest/gtest.h>

namespace shared::fm {
namespace {

TEST(FmRecord, UnpackNamesEveryField) {
    // Bytes 0 to 9 alternate modulator and carrier. 0xB3 splits into the flags 1 0 1 1 and
    // multiplier 3, 0x9A into 2 and level 26, and 0x0B into feedback 5 and connection 1.
    FmInstrument r{{0xB3, 0x61, 0x9A, 0x4F, 0xE1, 0x72, 0x15, 0xF7, 0x02, 0x03, 0x0B, 0x01, 0xFF}};
    FmParameters p = record_unpack(r);
    FmParameters expect{1, 0, 1, 1, 3, 2, 26, 14, 1, 1, 5, 2,   // modulator
                        0, 1, 1, 0, 1, 1, 15, 7, 2, 15, 7, 3,   // carrier
                        5, 1, 1, -1};                           // F C V Tr
    EXPECT_EQ(p, expect);
    EXPECT_EQ(record_pack(p), r);
}

TEST(FmRecord, TranspositionAsAByte) {
    struct Case { int value; std::uint8_t stored; };
    // Negative values are stored plus 256, so -48 becomes 208.
    for (Case c : {Case{-1, 255}, Case{48, 48}, Case{-48, 208}, Case{0, 0}, Case{63, 63}}) {
        FmParameters p{};
        p[27] = c.value;
        FmInstrument r = record_pack(p);
        EXPECT_EQ(r.bytes[12], c.stored) << c.value;
        EXPECT_EQ(record_unpack(r)[27], c.value) << c.value;
    }
    FmInstrument r{};
    r.bytes[12] = 64;
    EXPECT_EQ(r.transposition(), -192) << "bytes 64..255 read as value - 256";
}

// Fields are cut to width, not clamped: level 70 becomes 6, since the bit worth 64 would otherwise
// land in the two bits above the level.
TEST(FmRecord, PackMasksOutOfRangeFields) {
    FmParameters p{};
    p[4] = 0x1F;   // multiplier: 4 bits
    p[6] = 70;     // level: 6 bits
    p[26] = 3;     // velocity off: bit 0 only
    FmInstrument r = record_pack(p);
    EXPECT_EQ(r.bytes[0], 0x0F);
    EXPECT_EQ(r.bytes[2], 70 & 63);
    EXPECT_EQ(r.bytes[11], 1);
}

}  // namespace
}  // namespace shared::fm
