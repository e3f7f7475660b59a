// The instrument text table: lines written by fmlist, lines read by fmbuild.
#include <gtest/gtest.h>

#include <string>

#include "tools/fmconv/bank_listing.h"
#include "tools/fmconv/instrument_text.h"

namespace tools::fmconv {
namespace {

using shared::fm::FmBank;
using shared::fm::FmInstrument;

// Bytes not given stay zero because r is value-initialised. The list may hold at most the 13 bytes
// of a record.
FmInstrument record(std::initializer_list<int> bytes) {
    FmInstrument r{};
    int i = 0;
    for (int b : bytes) r.bytes[i++] = static_cast<std::uint8_t>(b);
    return r;
}

// Program 127 of the default block, and a record with every field at its top.
const FmInstrument PROGRAM_127 = record({0x30, 0x12, 0x00, 0x08, 0x51, 0xA2, 0x61, 0xF4, 0x00, 0x00, 0x0E, 0x00, 0x00});
const FmInstrument FULL = record({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x03, 0x0F, 0x01, 0xFF});

TEST(InstrumentText, LinesAreWrittenInTheTableFormats) {
    // Modulator and carrier bytes alternate. Byte 0, 0x30, gives the modulator E 1, K 1, Mu 0, and
    // byte 1, 0x12, gives the carrier K 1, Mu 2. Byte 4, 0x51, is At 5, Dc 1, and byte 10, 0x0E,
    // is F 7, C 0.
    EXPECT_EQ(text_line(127, PROGRAM_127),
              "127   0 0 1 1 00 0 00 05 01 06 01 0    0 0 0 1 02 0 08 10 02 15 04 0  7 0 0 +000\n");
    EXPECT_EQ(text_line(5, FULL), "005   1 1 1 1 15 3 63 15 15 15 15 3    1 1 1 1 15 3 63 15 15 15 15 3  7 1 1 -001\n");
    EXPECT_EQ(initialiser_line(127, PROGRAM_127),
              "/*127*/ { 0x30,0x12,0x00,0x08,0x51,0xA2,0x61,0xF4,0x00,0x00,0x0E,0x00,0x00 },\n");
    // A missing program ends in "+00", one digit fewer than the "+000" of a real record of zeroes,
    // so the two can be told apart in a listing.
    EXPECT_EQ(missing_text_line(7),
              "007   0 0 0 0 00 0 00 00 00 00 00 0    0 0 0 0 00 0 00 00 00 00 00 0  0 0 0 +00\n");
}

TEST(InstrumentText, TranspositionIsShownSignedFromByte64Up) {
    struct Case { int byte; const char* shown; };
    // From 64 up, 256 is subtracted: 64 gives -192 and 208 gives -48. Below 64 the byte is shown
    // as it is.
    for (Case c : {Case{0, "+000"}, {48, "+048"}, {63, "+063"}, {64, "-192"}, {208, "-048"}, {255, "-001"}}) {
        FmInstrument r{};
        r.bytes[12] = static_cast<std::uint8_t>(c.byte);
        const std::string line = text_line(0, r);
        // The line ends in a sign, three digits and a newline, so the four characters before the
        // newline are the transposition.
        EXPECT_EQ(line.substr(line.size() - 5, 4), c.shown) << "byte " << c.byte;
    }
}

// The 29 numbers are the program number and its 28 fields.
TEST(InstrumentText, OnlyLinesOfExactly29NumbersAreInstruments) {
    const std::string n28 = "1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0";
    const std::string n29 = n28 + " -1";
    struct Case { std::string line; bool used; };
    // A number must fit a 32-bit int. 2147483648 is one too large and costs the line its use,
    // while -2147483648 just fits.
    const Case cases[] = {
        {n28, false},
        {n29, true},
        {n29 + " 5", false},                       // a thirtieth number
        {n29 + "   remark after the fields", true},
        {"Sounds " + n29, false},                  // starts with a word
        {"", false},
        {"\t" + n29, true},
        {n29 + "x", true},                          // the number stops at the letter
        {"1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0 99999999999", false},  // overflow
        {"1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0 -2147483648", true},
        {"1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0 2147483648", false},
        {"+1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0 +1", true},
        {"- 1 0 0 1 1 0 0 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_text_line(c.line).used, c.used) << "\"" << c.line << "\"";
    // numbers[0] is the program number, so the fields follow at 1 to 28, with the transposition
    // last.
    const TextLine parsed = parse_text_line(n29);
    EXPECT_EQ(parsed.numbers[0], 1);
    EXPECT_EQ(parsed.numbers[28], -1);
}

TEST(InstrumentText, FieldsArePackedByPlainArithmeticAndSpill) {
    // Mu 16 spills into K; Lv 64 into S; Tr -1 is byte 255; W 5 is stored whole.
    int f[28] = {0, 0, 0, 0, 16, 0, 64, 1, 2, 3, 4, 5, 1, 1, 1, 1, 15, 3, 63, 15, 15, 15, 15, 3, 7, 1, 1, -1};
    // Each byte is a weighted sum with no masking: At 1 and Dc 2 give 1 * 16 + 2 = 0x12, and F 7
    // with C 1 gives 7 * 2 + 1 = 0x0F. Mu 16 alone makes byte 0 0x10, the same as K 1 with Mu 0.
    const FmInstrument r = pack_text_fields(f);
    EXPECT_EQ(r, record({0x10, 0xFF, 0x40, 0xFF, 0x12, 0xFF, 0x34, 0xFF, 0x05, 0x03, 0x0F, 0x01, 0xFF}));
    int huge[28] = {};
    huge[4] = 2147483647;  // no overflow in the sum: only the low byte counts
    EXPECT_EQ(pack_text_fields(huge).bytes[0], 0xFF);
}

TEST(InstrumentText, ATableReadsBackWithItsTitlesSkipped) {
    FmBank bank{};
    bank[0] = PROGRAM_127;
    bank[127] = FULL;
    // The last byte, 0xD0, is listed as -048 and must come back as 208, so this record also takes
    // a negative transposition through the round trip.
    bank[130] = record({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 0x0E, 1, 0xD0});
    const std::string listing = list_bank("bank.cmf", bank, 131, ListingForm::text);
    const TextBank back = read_instrument_text(listing);
    // Exactly 131 means that no title or drum heading was taken for an instrument and no record
    // line was lost.
    EXPECT_EQ(back.instruments, 131);
    for (int n = 0; n < 131; ++n) EXPECT_EQ(back.bank[n], bank[n]) << "record " << n;
}

TEST(InstrumentText, LinesOfAnyLengthAndLineEndsAreOneLineEach) {
    // The 28 fields without a program number; each use puts the number in front.
    const std::string fields = " 0 0 1 1 00 0 00 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 +000";
    // A remark past column 99 stays on its line (it once became a line of its
    // own, and a remark of numbers an instrument).
    const std::string remark = " --" + std::string(120, ' ');
    const std::string text = "3" + fields + remark + "4" + fields + "\r\n" + "5" + fields + "\r\n\x1A";
    const TextBank back = read_instrument_text(text);
    EXPECT_EQ(back.instruments, 2);
    EXPECT_EQ(back.bank[3], PROGRAM_127);
    EXPECT_EQ(back.bank[4], FmInstrument{});
    EXPECT_EQ(back.bank[5], PROGRAM_127);
}

TEST(InstrumentText, NumbersOutsideTheBankAreSkippedAndLaterLinesWin) {
    const std::string fields = " 0 0 1 1 00 0 00 05 01 06 01 0 0 0 0 1 02 0 08 10 02 15 04 0 7 0 0 +000\n";
    const std::string zero = " 0 0 0 0 00 0 00 00 00 00 00 0 0 0 0 0 00 0 00 00 00 00 00 0 0 0 0 +000\n";
    const TextBank back = read_instrument_text("131" + fields + "-1" + fields + "9" + fields + "9" + zero);
    // Valid numbers run from 0 to 130, so 131 and -1 are dropped. Both lines for 9 are counted:
    // the total is of lines used, not of different programs.
    EXPECT_EQ(back.instruments, 2);
    EXPECT_EQ(back.bank[9], FmInstrument{});
}

TEST(BankListing, MissingProgramsAreListedAsZeroLinesInBothForms) {
    FmBank bank{};
    bank[0] = PROGRAM_127;
    const std::string text = list_bank("short.cmf", bank, 2, ListingForm::text);
    // rfind with position 0 can match only at the start, so this tests that the listing begins
    // with the title.
    EXPECT_EQ(text.rfind("Transcription of the instruments block of CMF file short.cmf:\n", 0), 0u);
    EXPECT_NE(text.find("\nNum M(A V E K Mu S Lv At Dc Su Rl W) C(A V E K Mu S Lv At Dc Su Rl W) F C V Tr\n\nSounds (0-127):\n000"),
              std::string::npos);
    EXPECT_NE(text.find(missing_text_line(2)), std::string::npos);
    EXPECT_NE(text.find(missing_text_line(127)), std::string::npos);
    EXPECT_EQ(text.find("Bass Drum"), std::string::npos);
    // Two real records and 126 zero lines, for programs 2 to 127, make 128. The short "+00" still
    // reads as a number.
    EXPECT_EQ(read_instrument_text(text).instruments, 128);  // the zero lines read back as zero records

    const std::string rows = list_bank("short.cmf", bank, 2, ListingForm::initialiser);
    EXPECT_EQ(rows.rfind("/*000*/ { 0x30,", 0), 0u);
    EXPECT_NE(rows.find("/*127*/ { 0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00 },\n"),
              std::string::npos);
}

TEST(BankListing, TheDrumRecordsGetTheirHeadings) {
    const FmBank bank{};
    const std::string text = list_bank("b.cmf", bank, 131, ListingForm::text);
    const std::size_t bass = text.find("\nBass Drum:\n128");
    const std::size_t hihat = text.find("\nHit-Hat / Snare:\n129");
    const std::size_t tom = text.find("\nTom / Cymbal:\n130");
    EXPECT_NE(bass, std::string::npos);
    EXPECT_LT(bass, hihat);
    EXPECT_LT(hihat, tom);
    const std::string rows = list_bank("b.cmf", bank, 131, ListingForm::initialiser);
    // In this form a blank line stands where the text form has a drum heading, so the rows can
    // still be used as an initialiser.
    EXPECT_NE(rows.find("},\n\n/*128*/"), std::string::npos);
    EXPECT_NE(rows.find("},\n\n/*130*/"), std::string::npos);
}

}  // namespace
}  // namespace tools::fmconv
