/*
 * Builds the default block field by field from an all-zero one; being constexpr, it can be baked
 * into the executable's stored image, and config_mend draws on it to replace invalid mode values.
 */
#pragma once
// The settings every executable ships with, until the configurator changes them.

#include "shared/config/config_block.h"

namespace shared::config {

constexpr ConfigBlock shipped_config() {
    ConfigBlock c;
    constexpr std::uint8_t attributes[ATTRIBUTE_COUNT] = {
        0x70, 0x2F, 0x2F, 0x70, 0x4F, 0xCF, 0x3F, 0x2F, 0x70, 0x7F,  // A_GEN .. A_MEMHI
        0x4F, 0x3F, 0x1F, 0x9F, 0x2E, 0x7E, 0x74, 0x4F, 0x7F, 0x7C,  // A_MACROREC .. A_MENUHISEL
        0x5F, 0x75, 0x3F, 0x7E, 0x6F, 0x6E, 0x7E, 0xFC, 0xFE,        // A_GSPEC .. A_MSWORK
    };
    for (int i = 0; i < ATTRIBUTE_COUNT; ++i) c.set_attribute(i, attributes[i]);
    c.set_BLASTERADD(0x0220);
    c.set_BLASTERINT(7);
    // 10000 units of 10 us make a pause of 100 ms.
    c.set_SYSEXPAUSE(10000);
    c.set_METRONOME(0);
    c.set_beat_divisor(9000);
    c.set_bar_divisor(1000);
    c.set_metro_bank(0);
    c.set_metro_channel(15);
    c.set_bar_note(37);
    c.set_bar_velocity(127);
    c.set_beat_note(37);
    c.set_beat_velocity(80);
    c.set_MIDITHRU(1);
    c.set_MIDIFLASH(1);
    c.set_BACKUP(1);
    c.set_TEMPO(120);
    c.set_local_mode(1);
    c.set_local_state(LOCAL_NEXT_OFF | 14);  // channel 15, next toggle sends "off"
    c.set_SYNCHRO(0);
    c.set_PANIC(PANIC_AFTER | PANIC_FULL);
    c.set_record_countdown(4);
    c.set_play_countdown(4);
    constexpr char name[] = "NONAME.KOL";
    // The literal's own zero is not copied; the bytes after the ten characters are already zero in
    // a fresh block.
    for (std::size_t i = 0; i + 1 < sizeof name; ++i)
        c.put_u8(offset::FILENAME + i, static_cast<std::uint8_t>(name[i]));
    c.set_save_format(0);
    c.set_AUTO(0);
    // A -1 in word 0 makes the macro empty; left at zero, it would read as 48 keys of code 0.
    for (int n = 0; n < MACRO_COUNT; ++n) c.set_macro_word(n, 0, MACRO_END);
    c.set_ZAP(ZAP_OFF | 96);
    c.set_BLASTERTYPE(4);
    c.set_master_volume(5);
    c.set_fm_volume(5);
    constexpr char keyboard[] = "aqwsxdcvgbhnj,;";
    // Stopping at KEYBOARD_SIZE keeps the literal's zero byte out of offset 1124, which is
    // METROBLINK.
    for (std::size_t i = 0; i < KEYBOARD_SIZE; ++i)
        c.put_u8(offset::KEYBOARD + i, static_cast<std::uint8_t>(keyboard[i]));
    c.set_METROBLINK(1);
    return c;
}

}  // namespace shared::config
