/*
 * Converts instrument banks between memory and CMF images. Reading goes from cmf_read through the
 * header checks in cmf_parse, which copies records into the caller's bank only once both offsets
 * have passed. Writing goes from cmf_encode, which builds the whole image in memory, to cmf_write,
 * which hands it to the file layer. Both directions report through CmfResult, and slots that a
 * short instrument block does not reach keep what the caller had in them.
 */
#include "shared/fm/bank_cmf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/whole_file.h"

namespace shared::fm {
namespace {

constexpr std::uint8_t MAGIC[4] = {'C', 'T', 'M', 'F'};
constexpr std::size_t OFFSETS_END = 10;  // magic, version, instrument offset, music offset

// The caller must have checked that at + 1 lies inside the span. Low byte first: 0x58 0x08 gives
// 0x0858, or 2136.
std::uint16_t word_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void put_word(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

CmfResult failure(CmfError error, std::size_t offset, std::string detail, int records = 0) {
    return CmfResult{error, records, offset, std::move(detail)};
}

}  // namespace

bool cmf_magic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), MAGIC, 4) == 0;
}

CmfResult cmf_parse(std::span<const std::uint8_t> bytes, FmBank& bank) {
    if (!cmf_magic(bytes)) return failure(CmfError::not_cmf, 0, "\"CTMF\" at the start of the file");
    // The magic check guarantees only four bytes, while the two words read next end at byte 9.
    if (bytes.size() < OFFSETS_END)
        return failure(CmfError::bad_file, bytes.size(), "the instrument and music offsets at bytes 6-9");
    std::size_t instruments = word_at(bytes, 6);
    std::size_t music = word_at(bytes, 8);
    // Mended: the instrument block lies between the header and the music block;
    // anything else would read header or music bytes as instruments.
    if (instruments < CMF_HEADER_SIZE)
        return failure(CmfError::bad_file, 6, "an instrument offset of at least 40 (the header's end)");
    if (instruments > music) return failure(CmfError::bad_file, 6, "an instrument offset at or below the music offset");
    // An offset equal to the file size passes; the loop below then copies nothing.
    if (instruments > bytes.size()) return failure(CmfError::bad_file, 6, "an instrument offset inside the file");

    // Mended: only whole records before the music offset are instruments.
    std::size_t end = std::min(music, bytes.size());
    int read = 0;
    std::size_t at = instruments;
    // The stride is 16 but only 13 bytes are kept. With offsets 40 and 60, the record at 40 fits
    // (56 <= 60), the next would end at 72, so one record is read and at stops at 56.
    for (; read < FM_BANK_SIZE && at + CMF_RECORD_SIZE <= end; at += CMF_RECORD_SIZE, ++read)
        std::memcpy(bank[read].bytes.data(), bytes.data() + at, FM_RECORD_SIZE);
    // A full bank is accepted even if the music offset lies past the end of the data. Fewer
    // records are also fine when the music block starts within the file.
    if (read < FM_BANK_SIZE && music > bytes.size())
        return failure(CmfError::bad_file, bytes.size(), "instrument records up to the music block at byte " +
                                                             std::to_string(music), read);
    return CmfResult{CmfError::none, read, at, {}};
}

CmfResult cmf_read(const std::string& path, FmBank& bank) {
    std::vector<std::uint8_t> bytes;
    // Returning here leaves the bank untouched.
    if (int err = platform::files::read_file(path, bytes); err != 0)
        return failure(CmfError::cannot_open, 0, std::strerror(err));
    return cmf_parse(bytes, bank);
}

std::vector<std::uint8_t> cmf_encode(const FmBank& bank) {
    // The zero fill supplies the header fields not set below and bytes 13-15 of each record; the
    // image is 2136 + 6 = 2142 bytes.
    std::vector<std::uint8_t> out(CMF_MUSIC_OFFSET + 6, 0);
    std::memcpy(out.data(), MAGIC, 4);
    put_word(out, 4, 0x0101);               // version 1.1
    put_word(out, 6, CMF_HEADER_SIZE);      // instrument block
    put_word(out, 8, CMF_MUSIC_OFFSET);     // music block
    put_word(out, 10, 120);                 // ticks per quarter note
    put_word(out, 12, 96);                  // clock ticks per second
    // 14..19 title, composer, remarks: none; 20..35 channels in use: none
    put_word(out, 36, FM_BANK_SIZE);        // number of instruments
    // 38 basic tempo 0
    for (int r = 0; r < FM_BANK_SIZE; ++r)
        std::memcpy(out.data() + CMF_HEADER_SIZE + r * CMF_RECORD_SIZE, bank[r].bytes.data(), FM_RECORD_SIZE);
    const std::uint8_t music[6] = {0x00, 0xFF, 0x2F, 0x00, 0xFF, 0x2F};
    std::memcpy(out.data() + CMF_MUSIC_OFFSET, music, 6);
    return out;
}

CmfResult cmf_write(const std::string& path, const FmBank& bank) {
    std::vector<std::uint8_t> bytes = cmf_encode(bank);
    int err = platform::files::write_file_atomic(path, bytes);
    if (err == 0) return CmfResult{CmfError::none, FM_BANK_SIZE, bytes.size(), {}};
    // A full disk, exceeded quota, size limit or I/O error counts as a failed write; other codes
    // mean the file could not be created.
    CmfError kind = (err == ENOSPC || err == EIO || err == EDQUOT || err == EFBIG) ? CmfError::write_error
                                                                                    : CmfError::cannot_create;
    return failure(kind, 0, std::strerror(err));
}

}  // namespace shared::fm
