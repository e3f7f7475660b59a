#pragma once
// Instrument banks in Creative Music Files (magic "CTMF").
//
// Written by the suite: a 40-byte header, 131 records of 16 bytes at offset 40
// (bytes 13-15 zero) and an empty music block at 2136. Read: the magic, the
// instrument and music offsets from the header, then 16-byte records from the
// instrument offset up to the music offset, at most 131, keeping bytes 0-12.
// All words are 16-bit little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shared/fm/bank_instrument.h"

namespace shared::fm {

inline constexpr int CMF_HEADER_SIZE = 40;
inline constexpr int CMF_RECORD_SIZE = 16;
inline constexpr int CMF_MUSIC_OFFSET = CMF_HEADER_SIZE + FM_BANK_SIZE * CMF_RECORD_SIZE;  // 2136

enum class CmfError { none, cannot_open, not_cmf, bad_file, cannot_create, write_error };

struct CmfResult {
    CmfError error = CmfError::none;
    int records = 0;           // records applied to the bank (also when the block ends early)
    std::size_t offset = 0;    // where the reader stopped or found the fault
    std::string detail;        // what was expected there, for the caller to show

    bool ok() const { return error == CmfError::none; }
};

// Reads the instruments of a CMF image into bank. A bad header changes nothing;
// a block cut short by the end of the data is a bad file, and the whole records
// before the end stay in the bank.
CmfResult cmf_parse(std::span<const std::uint8_t> bytes, FmBank& bank);
CmfResult cmf_read(const std::string& path, FmBank& bank);

// The suite's CMF image of a bank, and writing it (atomically) to path.
std::vector<std::uint8_t> cmf_encode(const FmBank& bank);
CmfResult cmf_write(const std::string& path, const FmBank& bank);

// True when the bytes begin with the CMF magic (a sysex-list entry that is a bank).
bool cmf_magic(std::span<const std::uint8_t> bytes);

}  // namespace shared::fm
