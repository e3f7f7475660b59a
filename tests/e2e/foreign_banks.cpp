/*
 * Turns instrument banks of two foreign formats into the program's own bank type, and writes such
 * a bank as plain text for the converters to read. Both readers load the whole file into memory,
 * check its layout, and copy the register bytes into records. Each record is then masked to the
 * bits the text can express, so that a round trip through text can be compared exactly. A file
 * that does not fit the format gives an empty optional.
 */
#include "foreign_banks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace kolm_e2e {
namespace {

using shared::fm::FmBank;
using shared::fm::FmInstrument;
using Bytes = std::vector<std::uint8_t>;

// Opens at the end so that the position gives the size. A file that cannot be opened yields no
// bytes, which both readers reject by their size checks.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes out(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return out;
}

// Bytes 34 12 00 00 give 0x1234. The top byte is widened to unsigned before its shift, as a value
// of 0x80 or more would not fit a signed int. There is no bounds check, so callers must make sure
// that four bytes are there.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Keeps what the text table shows of the registers.
FmInstrument shown(FmInstrument r) {
    r.bytes[8] &= 3;
    r.bytes[9] &= 3;
    r.bytes[10] &= 15;
    r.bytes[11] &= 1;
    return r;
}

}  // namespace

// On success, records holds the number of slots filled; the rest of the bank stays zero.
std::optional<FmBank> read_sb_bank(const std::string& path, int& records) {
    const Bytes b = slurp(path);
    // The data begins after the 4-byte magic and the 32-byte name.
    constexpr std::size_t RECORD = 52, DATA = 36;
    if (b.empty() || b.size() % RECORD != 0) return std::nullopt;
    FmBank bank{};
    records = 0;
    for (std::size_t at = 0; at + RECORD <= b.size() && records < shared::fm::FM_BANK_SIZE; at += RECORD) {
        // Skipped without using up a number, so the records after it move up.
        if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0) continue;  // an empty slot
        if (b[at + 3] != 0x1A) return std::nullopt;
        FmInstrument r{};
        // Only the 11 register bytes are in the file; the last two bytes of the record stay zero.
        std::memcpy(r.bytes.data(), &b[at + DATA], 11);
        bank[records++] = shown(r);
    }
    return bank;
}

std::optional<FmBank> read_genmidi_bank(const std::string& wad_path) {
    const Bytes wad = slurp(wad_path);
    // The first letter is not compared, so both IWAD and PWAD files pass.
    if (wad.size() < 12 || std::memcmp(wad.data() + 1, "WAD", 3) != 0) return std::nullopt;
    const std::uint32_t lumps = le32(wad, 4), directory = le32(wad, 8);
    for (std::uint32_t i = 0; i < lumps; ++i) {
        const std::size_t entry = directory + 16u * i;
        if (entry + 16 > wad.size()) return std::nullopt;
        // Eight characters include the terminating zero, so a longer name beginning the same way
        // does not match.
        if (std::strncmp(reinterpret_cast<const char*>(&wad[entry + 8]), "GENMIDI", 8) != 0) continue;
        const std::size_t at = le32(wad, entry), size = le32(wad, entry + 4);
        constexpr std::size_t HEADER = 8, RECORD = 36, INSTRUMENTS = 175;
        // The lump must hold at least 8 + 36 * 175 = 6308 bytes, which covers every record read
        // below.
        if (at + size > wad.size() || size < HEADER + RECORD * INSTRUMENTS) return std::nullopt;
        if (std::memcmp(&wad[at], "#OPL_II#", 8) != 0) return std::nullopt;
        FmBank bank{};
        for (int n = 0; n < shared::fm::FM_BANK_SIZE; ++n) {
            // Programs 0..127, then the first percussion instruments (128..130).
            const std::uint8_t* v = &wad[at + HEADER + RECORD * n + 4];  // the first voice
            // Low byte first and signed: F4 FF is -12.
            const int offset = static_cast<std::int16_t>(v[14] | v[15] << 8);
            FmInstrument r{};
            r.bytes[0] = v[0];                                   // 0x20 modulator
            r.bytes[1] = v[7];                                   // 0x20 carrier
            r.bytes[2] = static_cast<std::uint8_t>(v[4] | v[5]); // key-scale | level, modulator
            r.bytes[3] = static_cast<std::uint8_t>(v[11] | v[12]);
            r.bytes[4] = v[1];
            r.bytes[5] = v[8];
            r.bytes[6] = v[2];
            r.bytes[7] = v[9];
            r.bytes[8] = v[3];
            r.bytes[9] = v[10];
            r.bytes[10] = v[6];
            // Kept as a two's complement byte: -12 is stored as 0xF4, and an offset of 60 is first
            // cut to 48.
            r.bytes[12] = static_cast<std::uint8_t>(std::clamp(offset, -48, 48) & 0xFF);
            bank[n] = shown(r);
        }
        return bank;
    }
    return std::nullopt;
}

// Each line is the record number followed by its unpacked parameters. The caller keeps records
// within the bank's size, as it is not checked here.
std::string bank_as_text(const FmBank& bank, int records) {
    std::string out = "# converted for the tests\n";
    for (int n = 0; n < records; ++n) {
        const shared::fm::FmParameters p = shared::fm::record_unpack(bank[n]);
        out += std::to_string(n);
        for (int v : p) out += " " + std::to_string(v);
        out += "\n";
    }
    return out;
}

}  // namespace kolm_e2e
