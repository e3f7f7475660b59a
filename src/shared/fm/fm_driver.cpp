#include "shared/fm/fm_driver.h"

#include <algorithm>
#include <limits>

#include "shared/fm/bank_default.h"
#include "shared/fm/fm_frequency.h"
#include "shared/fm/opl_registers.h"

// OPL2 register map, as the driver uses it (o = operator offset of the voice's
// modulator, the carrier is o + 3; v = voice 0..8):
//
//  01        --w-----  w waveform select enable
//  20+o      avekmmmm  tremolo, vibrato, sustained envelope, key-scaled rate, multiplier
//  40+o      ssllllll  key-scale level, attenuation (0 loudest .. 63)
//  60+o      aaaadddd  attack rate, decay rate
//  80+o      ssssrrrr  sustain level, release rate
//  A0+v      ffffffff  F-number bits 0-7
//  B0+v      --kbbbff  key-on, block, F-number bits 8-9
//  BD        tvrbsTch  deep tremolo, deep vibrato, rhythm on, bass drum, snare, tom, cymbal, hi-hat
//  C0+v      ----fffc  feedback, connection (1 parallel)
//  E0+o      ------ww  waveform
//
// Rhythm mode borrows voices 6 (bass drum), 7 (hi-hat, snare) and 8 (tom, cymbal).

namespace shared::fm {
namespace {

constexpr std::array<std::uint8_t, FM_VOICES> OPERATOR_OFFSET{0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr std::array<std::uint8_t, 18> ALL_OPERATORS{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};

using namespace opl;

constexpr std::uint8_t RHYTHM_ON = RHYTHM_MODE;
constexpr std::uint8_t BD_DEEP = DEEP_TREMOLO_VIBRATO;  // always set

// In rhythm mode voices 6..8 sound the drums at fixed pitches: F-number low
// byte, then block and F-number high bits (key off).
struct DrumPitch {
    std::uint8_t fnumber_low, block_fnumber_high;
};
constexpr std::array<DrumPitch, 3> DRUM_PITCHES{{{0xE8, 0x03}, {0x34, 0x07}, {0x6C, 0x07}}};
// Drum of each pitch class: C bass drum, C# D D# E snare, F G A B tom, F# G# hi-hat, A# cymbal.
constexpr std::array<std::uint8_t, 12> DRUM_OF_PITCH{BASS_DRUM, SNARE, SNARE, SNARE, SNARE, TOM,
                                                     HIHAT,     TOM,   HIHAT, TOM,   CYMBAL, TOM};

int drum_voice(std::uint8_t drum) {
    if (drum == BASS_DRUM) return 6;
    if (drum == HIHAT || drum == SNARE) return 7;
    return 8;
}

// Level byte with an added attenuation. Mended: the sum saturates at 63 instead of
// carrying into the key-scale bits (6-7).
std::uint8_t attenuate(std::uint8_t level_byte, int extra) {
    int level = std::min<int>(LEVEL_BITS, (level_byte & LEVEL_BITS) + extra);
    return static_cast<std::uint8_t>((level_byte & KSL_BITS) | level);
}

// Attenuation for a note's velocity: none above 100 or when the record ignores velocity.
int velocity_attenuation(const FmInstrument& record, int velocity) {
    if (velocity > 100 || record.velocity_off()) return 0;
    return 31 - (velocity + 27) / 4;
}

// The level bytes of a note: the modulator's level changes the sound's
// loudness only when it is heard directly (parallel connection); in FM it
// shapes the timbre and is left alone.
struct Levels {
    std::uint8_t modulator, carrier;
};
Levels note_levels(const FmInstrument& r, int velocity) {
    const int e = velocity_attenuation(r, velocity);
    return {r.parallel() ? attenuate(r.bytes[2], e) : r.bytes[2], attenuate(r.bytes[3], e)};
}

}  // namespace

FmDriver::FmDriver(platform::audio::OplChip& chip, platform::audio::MixerPort* mixer)
    : chip_(chip), mixer_(mixer), bank_(default_fm_bank()) {
    for (int c = 0; c < FM_CHANNELS; ++c) {
        channels_[c].program = static_cast<std::uint8_t>(c);
        channels_[c].working = bank_[c];
    }
}

void FmDriver::fm_write(std::uint8_t reg, std::uint8_t value) {
    // The OPL2 needs 3.3 us after an address and 23 us after a data write; the
    // emulated chips take writes at any rate, so slow and fast write alike.
    if (mode_ == FmWriteMode::none) return;
    chip_.write(reg, value);
}

// --- bring-up ----------------------------------------------------------------

void FmDriver::fm_init(bool card_present, int blaster_type) {
    mode_ = !card_present ? FmWriteMode::none : blaster_type <= 3 ? FmWriteMode::slow : FmWriteMode::fast;
    fm_chip_reset();
    voices_ = {};
    melodic_voices_ = FM_VOICES;
    last_voice_ = 0;
    age_counter_ = 0;
    rhythm_flags_ = 0;  // the chip reset left rhythm mode off
    for (int c = 0; c < FM_CHANNELS; ++c) {
        channels_[c].volume = 127;
        channels_[c].sustain = false;
    }
    for (int c = 0; c < FM_CHANNELS; ++c) set_program(c, c);
}

void FmDriver::fm_chip_reset() {
    fm_write(TEST, WAVE_SELECT);
    for (std::uint8_t reg : {TIMER_1, TIMER_2, TIMER_CONTROL, NOTE_SELECT}) fm_write(reg, 0);
    fm_write(RHYTHM, BD_DEEP);
    for (std::uint8_t op : ALL_OPERATORS)
        for (std::uint8_t reg : {tremolo_vibrato_sustain_ksr_multiple(op), ksl_level(op), attack_decay(op),
                                 sustain_release(op), waveform(op)})
            fm_write(reg, 0);
    for (int v = 0; v < FM_VOICES; ++v)
        for (std::uint8_t reg : {fnumber_low(v), key_block_fnumber_high(v), feedback_connection(v)}) fm_write(reg, 0);
}

// Called at start-up before fm_init has chosen the write mode, so the card's
// presence is told by the mixer given (null without a card), not by the mode.
void FmDriver::set_mixer(int master, int fm) {
    if (!mixer_) return;
    // Left and right nibbles alike; bit 0 of each is always set.
    mixer_->write_mixer(MIXER_MASTER, static_cast<std::uint8_t>((master & 7) * 34 + 17));
    mixer_->write_mixer(MIXER_FM, static_cast<std::uint8_t>((fm & 7) * 2 + 17));
}

// --- messages ----------------------------------------------------------------

void FmDriver::fm_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool live) {
    int channel = status & 0x0F;
    int kind = status & 0xF0;
    data1 &= 0x7F;
    data2 &= 0x7F;
    // Mended: a note-on with velocity 0 is a note-off, as everywhere in MIDI;
    // played as a note it would start a quiet note that nothing ever stops.
    if (kind == 0x90 && data2 == 0) kind = 0x80;

    if (channel == 9 && rhythm_mode()) {
        if (kind == 0x80) drum_off(data1);
        else if (kind == 0x90) drum_on(data1);
        else if (kind == 0xB0 && data1 == 7) drum_volume(data2);
        else if (kind == 0xC0 && data1 != 127) rhythm_off();
        return;
    }
    switch (kind) {
    case 0x80: note_off(channel, data1); break;
    case 0x90: note_on(channel, data1, data2, live); break;
    case 0xB0:
        if (data1 == 7) set_volume(channel, data2);
        // Quirk: only the value 127 holds notes; 64..126 count as pedal up.
        else if (data1 == 64) set_sustain(channel, data2 == 127);
        break;
    case 0xC0:
        if (channel == 9 && data1 == 127) rhythm_on();
        else set_program(channel, data1);
        break;
    default: break;  // aftertouch, bender: the FM voices have no use for them
    }
}

// --- instruments -------------------------------------------------------------

void FmDriver::load_voice(int v, const FmInstrument& r, int velocity) {
    fm_write(feedback_connection(v), r.bytes[10]);
    const Levels levels = note_levels(r, velocity);
    write_operators(OPERATOR_OFFSET[v], r, levels.modulator, levels.carrier);
}

void FmDriver::write_operators(int o, const FmInstrument& r, std::uint8_t modulator_level,
                               std::uint8_t carrier_level) {
    const auto& b = r.bytes;
    fm_write(tremolo_vibrato_sustain_ksr_multiple(o), b[0]);
    fm_write(tremolo_vibrato_sustain_ksr_multiple(o + CARRIER), b[1]);
    fm_write(ksl_level(o), modulator_level);
    fm_write(ksl_level(o + CARRIER), carrier_level);
    fm_write(attack_decay(o), b[4]);
    fm_write(attack_decay(o + CARRIER), b[5]);
    fm_write(sustain_release(o), b[6]);
    fm_write(sustain_release(o + CARRIER), b[7]);
    fm_write(waveform(o), b[8]);
    fm_write(waveform(o + CARRIER), b[9]);
}

void FmDriver::set_levels(int v, const FmInstrument& r, int velocity) {
    const int o = OPERATOR_OFFSET[v];
    const Levels levels = note_levels(r, velocity);
    fm_write(ksl_level(o), levels.modulator);
    fm_write(ksl_level(o + CARRIER), levels.carrier);
}

void FmDriver::set_volume(int channel, int volume) {
    FmChannel& ch = channels_[channel];
    ch.volume = static_cast<std::uint8_t>(volume & 0x7F);
    auto d = static_cast<std::uint8_t>(31 - ch.volume / 4);
    ch.working.bytes[3] = static_cast<std::uint8_t>((ch.working.bytes[3] & KSL_BITS) | d);
    if (ch.working.parallel())
        ch.working.bytes[2] = static_cast<std::uint8_t>((ch.working.bytes[2] & KSL_BITS) | d);
    for (int v = 0; v < FM_VOICES; ++v)
        if (voices_[v].channel == channel && !voices_[v].reload)
            set_levels(v, ch.working, voices_[v].velocity);
}

void FmDriver::set_program(int channel, int program) {
    mark_reload(channel);
    FmChannel& ch = channels_[channel];
    ch.program = static_cast<std::uint8_t>(program & 0x7F);
    ch.working = bank_[ch.program];
    ch.transposition = static_cast<std::int16_t>(ch.working.transposition());
    set_volume(channel, ch.volume);
}

void FmDriver::mark_reload(int channel) {
    for (FmVoice& voice : voices_)
        if (voice.channel == channel) voice.reload = true;
}

// --- notes -------------------------------------------------------------------

void FmDriver::write_pitch(int v, int note, bool key_on) {
    auto pitch = fm_pitch(note);
    if (!pitch) return;
    fm_write(fnumber_low(v), pitch->low);
    fm_write(key_block_fnumber_high(v), key_on ? pitch->high | KEY_ON : pitch->high);
}

void FmDriver::key_off_voice(int v) { fm_write(key_block_fnumber_high(v), voices_[v].key_off); }

void FmDriver::free_voice(int v) { voices_[v].state = FmVoiceState::free; }

int FmDriver::find_active(int channel, int key) const {
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state != FmVoiceState::free && voices_[v].channel == channel && voices_[v].key == key)
            return v;
    return -1;
}

void FmDriver::note_on(int channel, int key, int velocity, bool live) {
    const FmChannel& ch = channels_[channel];
    int note = key + ch.transposition;

    int v = find_active(channel, key);
    if (v >= 0) {
        // The same key again: restart its voice.
        key_off_voice(v);
        if (voices_[v].reload) load_voice(v, ch.working, velocity);
        else set_levels(v, ch.working, velocity);
    } else {
        for (int i = 1; i <= melodic_voices_; ++i) {
            int w = (last_voice_ + i) % melodic_voices_;
            if (voices_[w].state == FmVoiceState::free) { v = w; break; }
        }
        if (v >= 0) {
            if (voices_[v].channel == channel && !voices_[v].reload) set_levels(v, ch.working, velocity);
            else load_voice(v, ch.working, velocity);
        } else {
            // Steal the oldest note. Mended: the true oldest, however large the
            // ages have grown (the old bound of 100 fell back to voice 0).
            v = 0;
            for (int w = 1; w < melodic_voices_; ++w)
                if (voices_[w].age < voices_[v].age) v = w;
            key_off_voice(v);
            load_voice(v, ch.working, velocity);
        }
    }

    FmVoice& voice = voices_[v];
    auto pitch = fm_pitch(note);
    if (!pitch) {
        // No sound: the voice stays free and will load its instrument again.
        voice.state = FmVoiceState::free;
        voice.channel = FM_NO_CHANNEL;
        voice.reload = false;
        return;
    }
    // Mended: notes 0..6 have a key-off value of 0 and still sound; only a note
    // outside the table leaves the voice free.
    write_pitch(v, note, true);
    if (age_counter_ == std::numeric_limits<std::int16_t>::max()) renumber_ages();
    voice.key_off = pitch->high;
    voice.age = age_counter_++;
    voice.key = static_cast<std::uint8_t>(key);
    voice.velocity = static_cast<std::uint8_t>(velocity);
    voice.state = FmVoiceState::sounding;
    voice.live = live;
    voice.channel = static_cast<std::uint8_t>(channel);
    voice.reload = false;
    last_voice_ = v;
}

void FmDriver::note_off(int channel, int key) {
    int v = find_active(channel, key);
    if (v >= 0) {
        if (channels_[channel].sustain) {
            voices_[v].state = FmVoiceState::held;
        } else {
            key_off_voice(v);
            free_voice(v);
        }
    }
    if (age_counter_ >= 50) rebase_ages();
}

// Keep the ages small: subtract the oldest active age from all. Mended: the oldest
// is searched without the old bound of 100, so the counter restarts at 0 only when
// no voice sounds; restarting under old notes made the newest notes look oldest.
void FmDriver::rebase_ages() {
    int oldest = std::numeric_limits<int>::max();
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state != FmVoiceState::free) oldest = std::min<int>(oldest, voices_[v].age);
    if (oldest == std::numeric_limits<int>::max()) {
        age_counter_ = 0;
        return;
    }
    for (FmVoice& voice : voices_) voice.age = static_cast<std::int16_t>(voice.age - oldest);
    age_counter_ = static_cast<std::int16_t>(age_counter_ - oldest);
}

// A note held under thousands of later ones keeps the counter from shrinking;
// before it would overflow, the active ages become their ranks (order kept).
void FmDriver::renumber_ages() {
    std::int16_t rank = 0;
    std::array<bool, FM_VOICES> done{};
    for (;;) {
        int next = -1;
        for (int v = 0; v < melodic_voices_; ++v)
            if (!done[v] && voices_[v].state != FmVoiceState::free &&
                (next < 0 || voices_[v].age < voices_[next].age))
                next = v;
        if (next < 0) break;
        done[next] = true;
        voices_[next].age = rank++;
    }
    age_counter_ = rank;
}

void FmDriver::set_sustain(int channel, bool on) {
    channels_[channel].sustain = on;
    if (on) return;
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state == FmVoiceState::held && voices_[v].channel == channel) {
            key_off_voice(v);
            free_voice(v);
        }
}

// --- silencing ---------------------------------------------------------------

void FmDriver::all_notes_off_channel(int channel) {
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state != FmVoiceState::free && voices_[v].channel == channel) {
            key_off_voice(v);
            free_voice(v);
        }
}

void FmDriver::release_live() {
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state != FmVoiceState::free && voices_[v].live) {
            key_off_voice(v);
            free_voice(v);
        }
}

// Panic. Mended: every active voice is keyed off before it is freed, so the
// chip falls silent and not only the voice table.
void FmDriver::all_off() {
    for (int v = 0; v < melodic_voices_; ++v)
        if (voices_[v].state != FmVoiceState::free) key_off_voice(v);
    if (rhythm_mode()) drums_off();
    voices_ = {};
    last_voice_ = 0;
    age_counter_ = 0;
}

void FmDriver::drums_off() {
    rhythm_flags_ = RHYTHM_ON;
    fm_write(RHYTHM, BD_DEEP | RHYTHM_ON);
}

// --- rhythm section ------------------------------------------------------------

void FmDriver::rhythm_on() {
    // The drum voices leave the melodic pool. Mended: they are also freed, so a
    // melodic note they played does not hold them after rhythm mode ends.
    for (int v = 6; v < FM_VOICES; ++v) voices_[v] = FmVoice{};
    if (rhythm_mode()) {
        reload_drums();
        return;
    }
    for (int v = 6; v < FM_VOICES; ++v) {
        fm_write(fnumber_low(v), DRUM_PITCHES[v - 6].fnumber_low);
        fm_write(key_block_fnumber_high(v), DRUM_PITCHES[v - 6].block_fnumber_high);
    }
    rhythm_flags_ = RHYTHM_ON;
    fm_write(RHYTHM, BD_DEEP | RHYTHM_ON);
    reload_drums();
    melodic_voices_ = 6;
    if (last_voice_ >= 6) last_voice_ = 0;
}

void FmDriver::rhythm_off() {
    for (int v = 6; v < FM_VOICES; ++v) voices_[v] = FmVoice{};
    rhythm_flags_ = 0;
    fm_write(RHYTHM, BD_DEEP);
    melodic_voices_ = FM_VOICES;
}

void FmDriver::reload_drums() {
    load_voice(6, bank_[FM_BASS_DRUM], 0);
    for (int v : {7, 8}) {
        // Each drum voice plays two drums, one per operator: the whole record
        // goes to the chip, its levels as stored (drum_volume scales them).
        const FmInstrument& r = bank_[v == 7 ? FM_HIHAT_SNARE : FM_TOM_CYMBAL];
        write_operators(OPERATOR_OFFSET[v], r, r.bytes[2], r.bytes[3]);
    }
    // Voices 6..8 now hold drum sounds: a melodic note there must load its own.
    for (int v = 6; v < FM_VOICES; ++v) voices_[v].channel = FM_NO_CHANNEL;
}

void FmDriver::drum_on(int key) {
    std::uint8_t drum = DRUM_OF_PITCH[key % 12];
    // Mended: keys 115..127 have no table entry; the drum sounds at its last pitch.
    write_pitch(drum_voice(drum), key, false);
    rhythm_flags_ |= drum;
    fm_write(RHYTHM, BD_DEEP | rhythm_flags_);
}

void FmDriver::drum_off(int key) {
    rhythm_flags_ &= static_cast<std::uint8_t>(~DRUM_OF_PITCH[key % 12]);
    fm_write(RHYTHM, BD_DEEP | rhythm_flags_);
}

// The levels of the six drum operators, the slots of voices 6..8: bass drum
// modulator, hi-hat, tom, then bass drum carrier, snare, cymbal.
void FmDriver::drum_volume(int value) {
    auto level = static_cast<std::uint8_t>(63 - value / 2);
    const FmInstrument* owner[6] = {&bank_[FM_BASS_DRUM], &bank_[FM_HIHAT_SNARE], &bank_[FM_TOM_CYMBAL],
                                    &bank_[FM_BASS_DRUM], &bank_[FM_HIHAT_SNARE], &bank_[FM_TOM_CYMBAL]};
    for (int i = 0; i < 6; ++i) {
        std::uint8_t ksl = owner[i]->bytes[i < 3 ? 2 : 3] & KSL_BITS;
        fm_write(ksl_level(OPERATOR_OFFSET[6] + i), ksl | level);
    }
}

}  // namespace shared::fm
