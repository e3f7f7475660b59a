/*
 * Repairs a block in place, field by field, so that the values it checks end up within their
 * ranges. config_mend picks the rule for each field, and a Mender applies it, writing only where
 * the value differs and counting those writes. Fields that config_mend does not list keep their
 * stored bytes.
 */
#include "shared/config/config_mend.h"

#include <algorithm>

#include "shared/config/config_defaults.h"

namespace shared::config {
namespace {

class Mender {
public:
    explicit Mender(ConfigBlock& b) : b_(b) {}

    void clamp_u8(std::size_t off, int lo, int hi) { put8(off, std::clamp<int>(b_.u8(off), lo, hi)); }
    void clamp_u16(std::size_t off, int lo, int hi) { put16(off, std::clamp<int>(b_.u16(off), lo, hi)); }
    // Reads the field as signed, so a countdown stored as 0xFFFF is -1 and becomes 0, not the
    // maximum.
    void clamp_s16(std::size_t off, int lo, int hi) { put16(off, std::clamp<int>(b_.s16(off), lo, hi)); }

    // A code above max takes the shipped value rather than the nearest valid one: METRONOME 9
    // becomes 0, not 3.
    void choice(std::size_t off, int max) {
        if (b_.u8(off) > max) put8(off, shipped_.u8(off));
    }
    void flag(std::size_t off) { put8(off, b_.u8(off) != 0 ? 1 : 0); }
    // Drops the bits outside the mask and keeps the rest: AUTO 0x83 becomes 0x03, losing the
    // run-time AUTO_PASSED.
    void mask(std::size_t off, std::uint8_t bits) { put8(off, b_.u8(off) & bits); }

    void sysex_pause() {
        if (b_.SYSEXPAUSE() > SYSEXPAUSE_MAX) {
            b_.set_SYSEXPAUSE(SYSEXPAUSE_MAX);
            ++changed_;
        }
    }
    void filename() { put8(offset::FILENAME + FILENAME_SIZE - 1, 0); }
    void macro(int n) {
        for (int i = 0; i < MACRO_WORDS; ++i)
            if (b_.macro_word(n, i) == MACRO_END) return;
        // With no -1 among the 48 words, the last one is given up for it and the first 47 keys
        // stay.
        b_.set_macro_word(n, MACRO_WORDS - 1, MACRO_END);
        ++changed_;
    }

    int changed() const { return changed_; }

private:
    void put8(std::size_t off, int v) {
        if (b_.u8(off) == v) return;
        b_.put_u8(off, static_cast<std::uint8_t>(v));
        ++changed_;
    }
    void put16(std::size_t off, int v) {
        // Compares 16-bit patterns, so a negative v matches its stored form and is not counted as
        // a change.
        if (b_.u16(off) == static_cast<std::uint16_t>(v)) return;
        b_.put_u16(off, static_cast<std::uint16_t>(v));
        ++changed_;
    }

    ConfigBlock& b_;
    const ConfigBlock shipped_ = shipped_config();
    int changed_ = 0;
};

}  // namespace

// Returns how many fields were altered, a macro counting as one; 0 means the block is as it was.
int config_mend(ConfigBlock& block) {
    using namespace offset;
    Mender m(block);
    m.sysex_pause();
    m.choice(METRONOME, 3);
    m.clamp_u16(beat_divisor, DIVISOR_MIN, DIVISOR_MAX);
    m.clamp_u16(bar_divisor, DIVISOR_MIN, DIVISOR_MAX);
    m.clamp_u8(metro_channel, 0, 15);
    m.clamp_u8(bar_note, 0, 127);
    m.clamp_u8(bar_velocity, 1, 127);
    m.clamp_u8(beat_note, 0, 127);
    m.clamp_u8(beat_velocity, 1, 127);
    m.flag(MIDITHRU);
    m.flag(MIDIFLASH);
    m.clamp_s16(TEMPO, TEMPO_MIN, TEMPO_MAX);
    m.choice(local_mode, 2);
    m.mask(local_state, LOCAL_NEXT_OFF | LOCAL_CHANNEL_MASK);
    m.choice(SYNCHRO, SYNCHRO_MAX);
    m.mask(PANIC, PANIC_BEFORE | PANIC_AFTER | PANIC_FULL);
    m.clamp_s16(record_countdown, 0, COUNTDOWN_MAX);
    m.clamp_s16(play_countdown, 0, COUNTDOWN_MAX);
    m.filename();
    m.choice(save_format, 2);
    m.mask(AUTO, AUTO_SYSEX | AUTO_START | AUTO_QUIT);
    for (int n = 0; n < MACRO_COUNT; ++n) m.macro(n);
    m.clamp_u8(master_volume, 0, VOLUME_MAX);
    m.clamp_u8(fm_volume, 0, VOLUME_MAX);
    m.flag(METROBLINK);
    return m.changed();
}

}  // namespace shared::config
