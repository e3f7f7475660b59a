#pragma once
// The settings record every configurable program carries: ConfigBlock.
//
// The record is 1125 bytes of fixed layout, stored in the executable right
// after its marker (config_image.h) and rewritten there by the configurator.
// Fields are little-endian and read and written by offset, one accessor per
// field, named after the settings-file key that sets it; fields that share a
// key carry the lower-case name of their part (beat_divisor, metro_bank, ...).
//
//   off  size  field                       off  size  field
//     0  29x1  A_GEN .. A_MSWORK            57    2  record_countdown  COUNTDOWN
//    29     2  BLASTERADD                   59    2  play_countdown    COUNTDOWN
//    31     2  BLASTERINT                   61   81  FILENAME (zero-terminated)
//    33     4  SYSEXPAUSE (10 us units)    142    1  save_format       FILENAME
//    37     1  METRONOME                   143    1  AUTO
//    38     2  beat_divisor   METROBEEP    144 10x96 MACRO0 .. MACRO9 (48 words)
//    40     2  bar_divisor    METROBEEP   1104    1  ZAP
//    42     6  metro_bank, metro_channel, 1105    2  BLASTERTYPE (signed)
//              bar_note, bar_velocity,    1107    1  master_volume     MIXER
//              beat_note, beat_velocity   1108    1  fm_volume         MIXER
//    48     1  MIDITHRU                   1109   15  KEYBOARD (not terminated)
//    49     1  MIDIFLASH                  1124    1  METROBLINK
//    50     1  BACKUP
//    51     2  TEMPO (signed)
//    53     1  local_mode     LOCALCTRL
//    54     1  local_state    LOCALCTRL
//    55     1  SYNCHRO
//    56     1  PANIC
//
// A ConfigBlock is a plain value: the program works on its own run-time copy,
// and nothing it changes reaches the executable on disk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared::config {

inline constexpr std::size_t CONFIG_BLOCK_SIZE = 1125;
inline constexpr int ATTRIBUTE_COUNT = 29;
inline constexpr int MACRO_COUNT = 10;
inline constexpr int MACRO_WORDS = 48;            // key codes including the closing -1
inline constexpr std::int16_t MACRO_END = -1;
inline constexpr std::size_t FILENAME_SIZE = 81;  // 80 characters and the zero byte
inline constexpr std::size_t KEYBOARD_SIZE = 15;

// Bits of AUTO. AUTO_PASSED is set at run time by every play/record pass and
// is never part of a stored block.
inline constexpr std::uint8_t AUTO_SYSEX = 0x01;
inline constexpr std::uint8_t AUTO_START = 0x02;
inline constexpr std::uint8_t AUTO_QUIT = 0x04;
inline constexpr std::uint8_t AUTO_PASSED = 0x80;

// Bits of PANIC.
inline constexpr std::uint8_t PANIC_BEFORE = 0x01;
inline constexpr std::uint8_t PANIC_AFTER = 0x02;
inline constexpr std::uint8_t PANIC_FULL = 0x04;

// ZAP: bits 0-6 the keystart note, bit 7 set = keystart off.
inline constexpr std::uint8_t ZAP_OFF = 0x80;
inline constexpr std::uint8_t ZAP_NOTE_MASK = 0x7F;

// local_state: bits 0-3 channel - 1; bit 4 set = the next toggle sends "off".
inline constexpr std::uint8_t LOCAL_NEXT_OFF = 0x10;
inline constexpr std::uint8_t LOCAL_CHANNEL_MASK = 0x0F;

// Field offsets within the block.
namespace offset {
inline constexpr std::size_t A_GEN = 0;  // the 29 attributes follow in order
inline constexpr std::size_t BLASTERADD = 29;
inline constexpr std::size_t BLASTERINT = 31;
inline constexpr std::size_t SYSEXPAUSE = 33;
inline constexpr std::size_t METRONOME = 37;
inline constexpr std::size_t beat_divisor = 38;
inline constexpr std::size_t bar_divisor = 40;
inline constexpr std::size_t metro_bank = 42;
inline constexpr std::size_t metro_channel = 43;
inline constexpr std::size_t bar_note = 44;
inline constexpr std::size_t bar_velocity = 45;
inline constexpr std::size_t beat_note = 46;
inline constexpr std::size_t beat_velocity = 47;
inline constexpr std::size_t MIDITHRU = 48;
inline constexpr std::size_t MIDIFLASH = 49;
inline constexpr std::size_t BACKUP = 50;
inline constexpr std::size_t TEMPO = 51;
inline constexpr std::size_t local_mode = 53;
inline constexpr std::size_t local_state = 54;
inline constexpr std::size_t SYNCHRO = 55;
inline constexpr std::size_t PANIC = 56;
inline constexpr std::size_t record_countdown = 57;
inline constexpr std::size_t play_countdown = 59;
inline constexpr std::size_t FILENAME = 61;
inline constexpr std::size_t save_format = 142;
inline constexpr std::size_t AUTO = 143;
inline constexpr std::size_t MACRO0 = 144;  // macro n at MACRO0 + 96 n
inline constexpr std::size_t ZAP = 1104;
inline constexpr std::size_t BLASTERTYPE = 1105;
inline constexpr std::size_t master_volume = 1107;
inline constexpr std::size_t fm_volume = 1108;
inline constexpr std::size_t KEYBOARD = 1109;
inline constexpr std::size_t METROBLINK = 1124;
}  // namespace offset

inline constexpr std::size_t MACRO_SIZE = 2 * MACRO_WORDS;

class ConfigBlock {
public:
    using Bytes = std::array<std::uint8_t, CONFIG_BLOCK_SIZE>;

    constexpr ConfigBlock() : bytes_{} {}
    constexpr explicit ConfigBlock(const Bytes& bytes) : bytes_(bytes) {}

    // The raw image, as stored in an executable.
    constexpr const Bytes& bytes() const { return bytes_; }
    constexpr Bytes& bytes() { return bytes_; }

    // Little-endian access by offset, for the field accessors and for the
    // configurator's key table, which addresses fields by offset.
    constexpr std::uint8_t u8(std::size_t off) const { return bytes_[off]; }
    constexpr std::uint16_t u16(std::size_t off) const {
        return static_cast<std::uint16_t>(bytes_[off] | (bytes_[off + 1] << 8));
    }
    constexpr std::int16_t s16(std::size_t off) const { return static_cast<std::int16_t>(u16(off)); }
    constexpr std::uint32_t u32(std::size_t off) const {
        return static_cast<std::uint32_t>(u16(off)) | (static_cast<std::uint32_t>(u16(off + 2)) << 16);
    }
    constexpr void put_u8(std::size_t off, std::uint8_t v) { bytes_[off] = v; }
    constexpr void put_u16(std::size_t off, std::uint16_t v) {
        bytes_[off] = static_cast<std::uint8_t>(v & 0xFF);
        bytes_[off + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    constexpr void put_s16(std::size_t off, std::int16_t v) { put_u16(off, static_cast<std::uint16_t>(v)); }
    constexpr void put_u32(std::size_t off, std::uint32_t v) {
        put_u16(off, static_cast<std::uint16_t>(v & 0xFFFF));
        put_u16(off + 2, static_cast<std::uint16_t>(v >> 16));
    }

#define KOLM_CONFIG_FIELD(type, get, put, name, off) \
    constexpr type name() const { return get(off); } \
    constexpr void set_##name(type v) { put(off, v); }
#define KOLM_CONFIG_U8(name, off) KOLM_CONFIG_FIELD(std::uint8_t, u8, put_u8, name, off)
#define KOLM_CONFIG_U16(name, off) KOLM_CONFIG_FIELD(std::uint16_t, u16, put_u16, name, off)
#define KOLM_CONFIG_S16(name, off) KOLM_CONFIG_FIELD(std::int16_t, s16, put_s16, name, off)
#define KOLM_CONFIG_U32(name, off) KOLM_CONFIG_FIELD(std::uint32_t, u32, put_u32, name, off)

    // Text attributes: bits 0-3 foreground, 4-6 background, 7 blink.
    KOLM_CONFIG_U8(A_GEN, 0)
    KOLM_CONFIG_U8(A_FILE, 1)
    KOLM_CONFIG_U8(A_TIME, 2)
    KOLM_CONFIG_U8(A_TEMPO, 3)
    KOLM_CONFIG_U8(A_STATUS, 4)
    KOLM_CONFIG_U8(A_SSRECORD, 5)
    KOLM_CONFIG_U8(A_SSPLAY, 6)
    KOLM_CONFIG_U8(A_SSEDIT, 7)
    KOLM_CONFIG_U8(A_MEM, 8)
    KOLM_CONFIG_U8(A_MEMHI, 9)
    KOLM_CONFIG_U8(A_MACROREC, 10)
    KOLM_CONFIG_U8(A_MACROPLAY, 11)
    KOLM_CONFIG_U8(A_PARAMHI, 12)
    KOLM_CONFIG_U8(A_CURSOFF, 13)
    KOLM_CONFIG_U8(A_CURSON, 14)
    KOLM_CONFIG_U8(A_NOTEHI, 15)
    KOLM_CONFIG_U8(A_STEP, 16)
    KOLM_CONFIG_U8(A_ASK, 17)
    KOLM_CONFIG_U8(A_MENUHI, 18)
    KOLM_CONFIG_U8(A_MENUHISEL, 19)
    KOLM_CONFIG_U8(A_GSPEC, 20)
    KOLM_CONFIG_U8(A_GLOOP, 21)
    KOLM_CONFIG_U8(A_GSEL, 22)
    KOLM_CONFIG_U8(A_GREC, 23)
    KOLM_CONFIG_U8(A_GPUNCH, 24)
    KOLM_CONFIG_U8(A_JOKER, 25)
    KOLM_CONFIG_U8(A_MSINFO, 26)
    KOLM_CONFIG_U8(A_MSERR, 27)
    KOLM_CONFIG_U8(A_MSWORK, 28)

    // Card: base port, IRQ number and type (the A, I and T entries of BLASTER).
    KOLM_CONFIG_U16(BLASTERADD, offset::BLASTERADD)
    KOLM_CONFIG_U16(BLASTERINT, offset::BLASTERINT)
    KOLM_CONFIG_S16(BLASTERTYPE, offset::BLASTERTYPE)

    // Pause after each complete sysex message, in 10 us clock units.
    KOLM_CONFIG_U32(SYSEXPAUSE, offset::SYSEXPAUSE)

    // Metronome: mode 0 off, 1 PC speaker, 3 MIDI note; 2 behaves as off.
    KOLM_CONFIG_U8(METRONOME, offset::METRONOME)
    KOLM_CONFIG_U16(beat_divisor, offset::beat_divisor)  // speaker timer divisors
    KOLM_CONFIG_U16(bar_divisor, offset::bar_divisor)
    KOLM_CONFIG_U8(metro_bank, offset::metro_bank)  // 0 MIDI output, else FM voices
    KOLM_CONFIG_U8(metro_channel, offset::metro_channel)
    KOLM_CONFIG_U8(bar_note, offset::bar_note)
    KOLM_CONFIG_U8(bar_velocity, offset::bar_velocity)
    KOLM_CONFIG_U8(beat_note, offset::beat_note)
    KOLM_CONFIG_U8(beat_velocity, offset::beat_velocity)
    KOLM_CONFIG_U8(METROBLINK, offset::METROBLINK)

    KOLM_CONFIG_U8(MIDITHRU, offset::MIDITHRU)
    KOLM_CONFIG_U8(MIDIFLASH, offset::MIDIFLASH)
    KOLM_CONFIG_U8(BACKUP, offset::BACKUP)
    KOLM_CONFIG_S16(TEMPO, offset::TEMPO)
    KOLM_CONFIG_U8(local_mode, offset::local_mode)
    KOLM_CONFIG_U8(local_state, offset::local_state)
    KOLM_CONFIG_U8(SYNCHRO, offset::SYNCHRO)
    KOLM_CONFIG_U8(PANIC, offset::PANIC)
    KOLM_CONFIG_S16(record_countdown, offset::record_countdown)
    KOLM_CONFIG_S16(play_countdown, offset::play_countdown)
    KOLM_CONFIG_U8(save_format, offset::save_format)  // 0 native, 1 SMF 0, 2 SMF 1
    KOLM_CONFIG_U8(AUTO, offset::AUTO)
    KOLM_CONFIG_U8(ZAP, offset::ZAP)
    KOLM_CONFIG_U8(master_volume, offset::master_volume)
    KOLM_CONFIG_U8(fm_volume, offset::fm_volume)

#undef KOLM_CONFIG_U32
#undef KOLM_CONFIG_S16
#undef KOLM_CONFIG_U16
#undef KOLM_CONFIG_U8
#undef KOLM_CONFIG_FIELD

    // Attribute i (0..28) in the order A_GEN .. A_MSWORK.
    constexpr std::uint8_t attribute(int i) const { return u8(offset::A_GEN + static_cast<std::size_t>(i)); }
    constexpr void set_attribute(int i, std::uint8_t v) { put_u8(offset::A_GEN + static_cast<std::size_t>(i), v); }

    // FILENAME: the text up to its zero byte, never more than 80 characters.
    std::string FILENAME() const;
    // Stores at most 80 characters; false when the name had to be cut.
    bool set_FILENAME(std::string_view name);

    // KEYBOARD: octave up, octave down, then the 13 semitones C .. C.
    std::string KEYBOARD() const;
    // Takes exactly 15 characters; any other length leaves the field alone.
    bool set_KEYBOARD(std::string_view keys);

    // MACRO0 .. MACRO9: key codes ending with -1; words after the -1 are unused.
    static constexpr std::size_t macro_offset(int n) {
        return offset::MACRO0 + MACRO_SIZE * static_cast<std::size_t>(n);
    }
    constexpr std::int16_t macro_word(int n, int i) const {
        return s16(macro_offset(n) + 2 * static_cast<std::size_t>(i));
    }
    constexpr void set_macro_word(int n, int i, std::int16_t code) {
        put_s16(macro_offset(n) + 2 * static_cast<std::size_t>(i), code);
    }
    // The keys of macro n, up to its -1 (all 48 words when the -1 is missing).
    std::vector<std::int16_t> MACRO(int n) const;
    // Stores the keys, the -1 and zeros after it; fails (field unchanged) for
    // more than 47 keys.
    bool set_MACRO(int n, std::span<const std::int16_t> keys);

    friend constexpr bool operator==(const ConfigBlock&, const ConfigBlock&) = default;

private:
    Bytes bytes_;
};

}  // namespace shared::config
