#pragma once
// The shipped block written out independently of the library, byte by byte,
// so a slip in either shows as a difference.

#include <array>
#include <cstdint>
#include <cstring>

namespace shared::config::test {

inline std::array<std::uint8_t, 1125> expected_defaults() {
    std::array<std::uint8_t, 1125> b{};
    const std::uint8_t head[] = {
        // A_GEN .. A_MSWORK
        0x70, 0x2F, 0x2F, 0x70, 0x4F, 0xCF, 0x3F, 0x2F, 0x70, 0x7F, 0x4F, 0x3F, 0x1F, 0x9F, 0x2E,
        0x7E, 0x74, 0x4F, 0x7F, 0x7C, 0x5F, 0x75, 0x3F, 0x7E, 0x6F, 0x6E, 0x7E, 0xFC, 0xFE,
        0x20, 0x02,              // BLASTERADD 0x220
        0x07, 0x00,              // BLASTERINT 7
        0x10, 0x27, 0x00, 0x00,  // SYSEXPAUSE 10000
        0x00,                    // METRONOME
        0x28, 0x23, 0xE8, 0x03,  // METROBEEP 9000, 1000
        0x00, 0x0F, 37, 127, 37, 80,  // METROMIDI
        0x01, 0x01, 0x01,        // MIDITHRU, MIDIFLASH, BACKUP
        120, 0x00,               // TEMPO
        0x01, 0x1E,              // LOCALCTRL
        0x00,                    // SYNCHRO
        0x06,                    // PANIC
        0x04, 0x00, 0x04, 0x00,  // COUNTDOWN
    };
    std::memcpy(b.data(), head, sizeof head);
    std::memcpy(b.data() + 61, "NONAME.KOL", 10);
    for (int n = 0; n < 10; ++n) {
        b[144 + 96 * n] = 0xFF;
        b[145 + 96 * n] = 0xFF;
    }
    b[1104] = 0xE0;
    b[1105] = 0x04;
    b[1107] = 5;
    b[1108] = 5;
    std::memcpy(b.data() + 1109, "aqwsxdcvgbhnj,;", 15);
    b[1124] = 1;
    return b;
}

}  // namespace shared::config::test
