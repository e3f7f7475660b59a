#pragma once
// The card's settings and the decision whether a card is there.
//
// BLASTER is still read and its values shown, as they always were: words
// separated by blanks or tabs, chosen by their first letter in either case;
// "A" is the base port in hexadecimal, "I" the IRQ and "T" the card type in
// decimal, other words (the DMA settings) are ignored. The values override the
// configuration block's BLASTERADD, BLASTERINT and BLASTERTYPE in memory.
//
// On Linux the settings no longer decide whether the card is present: the card
// is there when the MIDI device chosen by KOLMMIDI or the audio output opens.
// Option -x, or nothing opening at all, is simulation (and only then does
// synthetic input run, so fake notes never reach a real take).

#include <cstdint>
#include <string_view>

#include "shared/config/config_block.h"

namespace shared::midi {

inline constexpr std::uint16_t DEFAULT_BASE = 0x220;
inline constexpr std::uint16_t DEFAULT_IRQ = 7;
inline constexpr std::int16_t DEFAULT_TYPE = 4;

struct CardPorts {
    std::uint16_t reset = 0;        // base + 6
    std::uint16_t read_data = 0;    // base + 0x0A
    std::uint16_t write = 0;        // base + 0x0C
    std::uint16_t read_status = 0;  // base + 0x0E
    std::uint16_t mixer_address = 0;  // base + 4
    std::uint16_t mixer_data = 0;     // base + 5
    friend bool operator==(const CardPorts&, const CardPorts&) = default;
};
CardPorts derive_ports(std::uint16_t base);

struct CardSettings {
    std::uint16_t base = DEFAULT_BASE;
    std::uint16_t irq = DEFAULT_IRQ;
    std::int16_t type = DEFAULT_TYPE;
    bool from_blaster = false;  // BLASTER was set; the ports are derived
    CardPorts ports{};
    // Only the lines of the first interrupt controller (0..7) were ever served;
    // kept so the Info view can say so.
    bool irq_served() const { return irq <= 7; }
    // FM write timing of the old driver: type above 3 is the fast one.
    bool fast_fm() const { return type > 3; }
};

// Reads the words of a BLASTER value over `settings` (values not named keep
// what they had). A word whose number has no digit at all is ignored, as the
// old scanner left its variable alone then.
void parse_blaster(std::string_view value, CardSettings& settings);

// The settings as the program starts with them: the configuration block's
// fields, overridden by `blaster` (null when BLASTER is unset, which leaves
// the ports underived). The BLASTER values are also written into `config`
// (in memory only).
CardSettings read_card_settings(const char* blaster, shared::config::ConfigBlock& config);

// What the bring-up found, and what it tells the user.
enum class CardNotice {
    none,
    unable_to_reset,  // "Unable to reset SB card..."
    no_card,          // "No card detected! Check BLASTER variable or config... Hit any key."
};

struct CardDecision {
    bool present = false;  // false: simulation
    CardNotice notice = CardNotice::none;
};

struct CardProbe {
    bool option_x = false;      // -x: simulation, nothing is opened
    bool midi_chosen = false;   // KOLMMIDI named a device (not unset, not "none")
    bool midi_opened = false;
    bool audio_opened = false;
    bool auto_flags = false;    // an AUTO flag is set: no "No card" notice
};

CardDecision decide_card(const CardProbe& probe);

// Whether a KOLMMIDI value names a device the user chose: set, not empty and
// not "none". A default choice that fails to open is no failure to report.
bool midi_chosen_by(const char* kolmmidi);

const char* card_notice_text(CardNotice notice);

// Ctrl+X in kol: "SB card initialized" on success, else "Unable to reset SB card".
const char* reinit_card_text(bool success);

}  // namespace shared::midi
