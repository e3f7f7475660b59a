#pragma once
// The default FM block: the bank an executable carries inside its own file.
//
// In the file it is the marker (5 letters and a zero byte) followed by the 131
// records of 13 bytes; the configurator finds the marker and writes a new bank
// after it, so the block is read from the initialised data at run time and is
// never folded into code. Only the executables that play FM link it.

#include "shared/fm/bank_instrument.h"

namespace shared::fm {

inline constexpr int FM_BLOCK_MARKER_SIZE = 6;  // the marker's 5 letters and its zero byte
inline constexpr int FM_BLOCK_SIZE = FM_BANK_SIZE * FM_RECORD_SIZE;  // 1703 bytes after the marker

// The bank as stored in this executable's default FM block.
FmBank default_fm_bank();

}  // namespace shared::fm
