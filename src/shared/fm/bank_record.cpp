#include "shared/fm/bank_instrument.h"

namespace shared::fm {
namespace {

// One operator's 12 parameters from the bytes of its registers 0x20, 0x40, 0x60, 0x80, 0xE0.
void unpack_operator(std::uint8_t r20, std::uint8_t r40, std::uint8_t r60, std::uint8_t r80, std::uint8_t rE0,
                     int* p) {
    p[0] = r20 >> 7 & 1;   // A tremolo
    p[1] = r20 >> 6 & 1;   // V vibrato
    p[2] = r20 >> 5 & 1;   // E sustained envelope
    p[3] = r20 >> 4 & 1;   // K key-scaled rate
    p[4] = r20 & 15;       // Mu multiplier
    p[5] = r40 >> 6;       // S key-scale level
    p[6] = r40 & 63;       // Lv attenuation
    p[7] = r60 >> 4;       // At attack
    p[8] = r60 & 15;       // Dc decay
    p[9] = r80 >> 4;       // Su sustain level
    p[10] = r80 & 15;      // Rl release
    p[11] = rE0 & 3;       // W waveform
}

void pack_operator(const int* p, std::uint8_t& r20, std::uint8_t& r40, std::uint8_t& r60, std::uint8_t& r80,
                   std::uint8_t& rE0) {
    r20 = static_cast<std::uint8_t>((p[0] & 1) << 7 | (p[1] & 1) << 6 | (p[2] & 1) << 5 | (p[3] & 1) << 4 | (p[4] & 15));
    r40 = static_cast<std::uint8_t>((p[5] & 3) << 6 | (p[6] & 63));
    r60 = static_cast<std::uint8_t>((p[7] & 15) << 4 | (p[8] & 15));
    r80 = static_cast<std::uint8_t>((p[9] & 15) << 4 | (p[10] & 15));
    rE0 = static_cast<std::uint8_t>(p[11] & 3);
}

}  // namespace

FmParameters record_unpack(const FmInstrument& record) {
    const auto& b = record.bytes;
    FmParameters p{};
    unpack_operator(b[0], b[2], b[4], b[6], b[8], &p[0]);
    unpack_operator(b[1], b[3], b[5], b[7], b[9], &p[12]);
    p[24] = b[10] >> 1 & 7;        // F feedback
    p[25] = b[10] & 1;             // C connection
    p[26] = b[11] & 1;             // V velocity off
    p[27] = record.transposition(); // Tr
    return p;
}

FmInstrument record_pack(const FmParameters& p) {
    FmInstrument r{};
    auto& b = r.bytes;
    pack_operator(&p[0], b[0], b[2], b[4], b[6], b[8]);
    pack_operator(&p[12], b[1], b[3], b[5], b[7], b[9]);
    b[10] = static_cast<std::uint8_t>((p[24] & 7) << 1 | (p[25] & 1));
    b[11] = static_cast<std::uint8_t>(p[26] & 1);
    b[12] = static_cast<std::uint8_t>(p[27] & 0xFF);
    return r;
}

}  // namespace shared::fm
