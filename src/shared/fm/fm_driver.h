#pragma once
// The OPL2 FM driver: the chip as a 16-channel MIDI instrument.
//
// Messages (status, data 1, data 2) on channels 0..15 (shown 17..32) become OPL2
// register writes on an OplChip: 9 melodic voices (6 while the rhythm section
// plays on channel 10), the instrument of each channel's program loaded from the
// bank, levels scaled by channel volume and velocity, the sustain pedal held.
//
// Threading: one object, not locked. Every call must be serialised with the
// others; the engine makes its calls on the timer thread and posts the
// foreground's to it (a call made while no timer task runs is made directly).
// No call allocates or blocks.

#include <array>
#include <cstdint>

#include "platform/audio/opl_chip.h"
#include "shared/fm/bank_instrument.h"

namespace shared::fm {

inline constexpr int FM_VOICES = 9;
inline constexpr int FM_CHANNELS = 16;
inline constexpr int FM_NOTES = 115;         // frequency table covers MIDI notes 0..114
inline constexpr std::uint8_t FM_NO_CHANNEL = 16;

enum class FmWriteMode : std::uint8_t { none = 0, slow = 1, fast = 2 };
enum class FmVoiceState : std::uint8_t { free = 0, sounding = 1, held = 2 };

struct FmVoice {
    FmVoiceState state = FmVoiceState::free;
    std::uint8_t channel = FM_NO_CHANNEL;  // 0..15, or FM_NO_CHANNEL: no instrument of a channel loaded
    bool reload = false;                   // the channel's program changed: load before the next note
    std::int16_t age = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint8_t key_off = 0;              // block*4 + F-number bits 8-9, register 0xB0+v without key-on
    bool live = false;
};

struct FmChannel {
    std::uint8_t program = 0;
    FmInstrument working{};                // the program's record, level bytes carrying the volume
    std::uint8_t volume = 127;
    std::int16_t transposition = 0;        // from record byte 12: -192..63
    bool sustain = false;
};

class FmDriver {
public:
    // The bank starts as the default FM block. mixer is the card's, null when no
    // card is present.
    explicit FmDriver(platform::audio::OplChip& chip, platform::audio::MixerPort* mixer = nullptr);

    // --- the engine's entry point ---------------------------------------
    // A channel message for FM channel (status & 15). live: from live input or
    // the foreground rather than a track (release_live frees those voices).
    void fm_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool live = false);

    // --- bring-up ------------------------------------------------------------
    // Write mode from the card: none when absent, slow for card type <= 3, else fast.
    // Resets the chip, frees all voices, volumes 127, program c on channel c.
    void fm_init(bool card_present, int blaster_type);
    void fm_chip_reset();
    void set_mixer(int master, int fm);    // skipped without a mixer (no card)

    // --- silencing -----------------------------------------------------------
    void all_notes_off_channel(int channel);
    void release_live();
    void all_off();
    void drums_off();

    // --- bank ------------------------------------------------------------------
    // Callers that replace records (CMF load) change bank() in place; programs take
    // effect at each channel's next program change, drums at reload_drums.
    FmBank& bank() { return bank_; }
    const FmBank& bank() const { return bank_; }
    void mark_reload(int channel);
    void reload_drums();

    // --- the channel operations fm_message dispatches to (also the editor's) ---
    void note_on(int channel, int key, int velocity, bool live);
    void note_off(int channel, int key);
    void set_volume(int channel, int volume);
    void set_program(int channel, int program);
    void set_sustain(int channel, bool on);
    void rhythm_on();
    void rhythm_off();

    // --- state, for tests and displays ---------------------------------------
    FmWriteMode write_mode() const { return mode_; }
    bool rhythm_mode() const { return rhythm_flags_ != 0; }
    std::uint8_t rhythm_flags() const { return rhythm_flags_; }
    int melodic_voices() const { return melodic_voices_; }
    const FmVoice& voice(int v) const { return voices_[v]; }
    const FmChannel& channel(int c) const { return channels_[c]; }
    std::int16_t age_counter() const { return age_counter_; }

private:
    void fm_write(std::uint8_t reg, std::uint8_t value);
    void load_voice(int v, const FmInstrument& record, int velocity);
    // The record's operator registers for the voice at operator slot `o`,
    // with the two level bytes given.
    void write_operators(int o, const FmInstrument& record, std::uint8_t modulator_level, std::uint8_t carrier_level);
    void set_levels(int v, const FmInstrument& record, int velocity);
    void key_off_voice(int v);
    void free_voice(int v);
    int find_active(int channel, int key) const;
    void rebase_ages();
    void renumber_ages();
    void drum_on(int key);
    void drum_off(int key);
    void drum_volume(int value);
    void write_pitch(int v, int note, bool key_on);

    platform::audio::OplChip& chip_;
    platform::audio::MixerPort* mixer_;
    FmWriteMode mode_ = FmWriteMode::none;
    FmBank bank_{};
    std::array<FmChannel, FM_CHANNELS> channels_{};
    std::array<FmVoice, FM_VOICES> voices_{};
    int melodic_voices_ = FM_VOICES;
    int last_voice_ = 0;
    std::int16_t age_counter_ = 0;
    std::uint8_t rhythm_flags_ = 0;
};

}  // namespace shared::fm
