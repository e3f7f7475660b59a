#pragma once
// The native song file: layout constants shared by its reader and writer.
//
//   offset size  present       field
//     0     4    always        "KOLM"
//     4     2    always        version 0..12
//     6     2    version >= 1  tempo
//     8     2    version >= 2  beats per measure
//    10     2    version >= 8  unzoom (4 when absent)
//   then     notes text (>= 2), sysex list (>= 3), jokers (>= 5; each word
//            followed by a skipped NUL-terminated string from 6 on), ten
//            macros (>= 11), and track records to the end of the file.
//
// Words are 16-bit little-endian. Cells are stored raw (4 bytes) up to
// version 3 and in the compact encoding from version 4 on:
//   0xC0.. marker cells: 0xC4 + word n = n BEAT_MARKs, any other B = one
//          cell (B, 0, 0, 0): 0xC0 BEAT, 0xC1 END, 0xC2 START.
//   0..191 tick, then a status byte and data 1 (or data 1 alone under
//          running status), then data 2 for 0x8n 0x9n 0xAn 0xBn 0xEn.

#include <cstdint>

namespace seq::files {

inline constexpr char SONG_MAGIC[4] = {'K', 'O', 'L', 'M'};
inline constexpr int SONG_VERSION = 12;     // the version the writer writes
inline constexpr std::uint8_t CELL_RUN = 0xC4;  // a run of BEAT_MARKs
inline constexpr int OLD_NAME_FIELD = 18;   // names up to version 8
inline constexpr int MAX_SYSEX_ITEMS = 1000;
inline constexpr int MIN_BEATS_PER_MEASURE = 1;
inline constexpr int MAX_BEATS_PER_MEASURE = 48;

}  // namespace seq::files
