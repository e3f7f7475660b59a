#pragma once
// The instrument text table: one line of 29 decimal numbers per instrument.
//
//   Num M(A V E K Mu S Lv At Dc Su Rl W) C(A V E K Mu S Lv At Dc Su Rl W) F C V Tr
//
// The instrument number, twelve modulator fields, twelve carrier fields and
// the four instrument fields, with the record bits of bank_instrument.h:
//   A V E K Mu   bits 7, 6, 5, 4 and 0-3 of byte 0 / 1
//   S Lv         bits 6-7 and 0-5 of byte 2 / 3
//   At Dc, Su Rl bits 4-7 and 0-3 of bytes 4 / 5 and 6 / 7
//   W            byte 8 / 9        F C   bits 1-3 and bit 0 of byte 10
//   V            byte 11           Tr    byte 12, signed
//
// Reading is lenient by design, so a listing with titles, headers and remarks
// reads back: a line is an instrument only when exactly 29 numbers stand at
// its start (anything after them that is not a number is a remark). Fields
// are packed by plain arithmetic modulo 256 with no range check, so a field
// out of range spills into its neighbours, as the table's users expect.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/fm/bank_cmf.h"
#include "shared/fm/bank_instrument.h"

namespace tools::fmconv {

inline constexpr int TEXT_FIELDS = 29;

// --- writing (fmlist) -------------------------------------------------------

// The listing's opening: title with the CMF file's name, a rule, the column
// header, an empty line and "Sounds (0-127):".
std::string text_preamble(std::string_view cmf_name);
// One record in the text form: "%03d   A V E K Mu ..." ending with "\n".
std::string text_line(int number, const shared::fm::FmInstrument& record);
// One record in the initialiser form: "/*%03d*/ { 0x21,...,0x00 },\n".
std::string initialiser_line(int number, const shared::fm::FmInstrument& record);
// The line of a melodic program the file does not hold, in the text form.
std::string missing_text_line(int number);
// What follows record 127, 128 or 129 ("\nBass Drum:\n", ...; empty otherwise).
std::string text_section_after(int number);

// --- reading (fmbuild) ------------------------------------------------------

struct TextLine {
    bool used = false;    // exactly 29 numbers at the start, each fitting an int
    int numbers[TEXT_FIELDS] = {};
};
// Reads the numbers at the start of one line (at most 30 are looked at).
TextLine parse_text_line(std::string_view line);

// The record of a used line's 28 fields, by plain arithmetic.
shared::fm::FmInstrument pack_text_fields(const int* fields);

struct TextBank {
    shared::fm::FmBank bank{};  // starts all zero; used lines replace records
    int instruments = 0;          // used lines with a number in 0..130
};
// A whole table: lines end with LF or CR LF; a final Ctrl-Z is ignored.
TextBank read_instrument_text(std::string_view text);

}  // namespace tools::fmconv
