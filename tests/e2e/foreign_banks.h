#pragma once
// Public OPL2 banks in other formats, turned into the 29-number instrument
// text, so the converters are tried on real instruments:
//
//   .sb (the ALSA tools' std.sb, drums.sb): records of 52 bytes, a 4-byte
//     magic ("SBI\x1a", "2OP\x1a"; zero for an empty slot), a 32-byte name,
//     then the registers 0x20 0x23 0x40 0x43 0x60 0x63 0x80 0x83 0xE0 0xE3 0xC0
//   GENMIDI (the OP2 lump inside a Doom WAD): "#OPL_II#", then 175 records of
//     36 bytes: flags (2), fine tune, fixed note, and two voices of 16 bytes;
//     a voice holds 0x20 0x60 0x80 0xE0 (modulator), key-scale, level, 0xC0,
//     0x20 0x60 0x80 0xE0 (carrier), key-scale, level, a reserved byte and a
//     signed 16-bit note offset
//
// Only the bits the text shows are kept (OPL3 output bits of 0xC0 and the
// upper waveforms are dropped), and the transposition stays in -48..48.

#include <optional>
#include <string>

#include "shared/fm/bank_instrument.h"

namespace kolm_e2e {

// The non-empty records of an .sb file, in order, from slot 0 (at most 131).
std::optional<shared::fm::FmBank> read_sb_bank(const std::string& path, int& records);

// The GENMIDI lump of a WAD file: its 128 melodic instruments as programs
// 0..127 and its first three percussion instruments as the drum records.
std::optional<shared::fm::FmBank> read_genmidi_bank(const std::string& wad_path);

// The 29-number lines of the first `records` records, written independently
// of fmlist: numbers separated by single blanks.
std::string bank_as_text(const shared::fm::FmBank& bank, int records);

}  // namespace kolm_e2e
