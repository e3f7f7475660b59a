/*
 * Reads the card's settings out of a BLASTER string and, separately, settles whether a card counts
 * as present. read_card_settings starts from the configuration block, lets parse_blaster overwrite
 * the fields the string names, then writes the result back and derives the ports. decide_card
 * looks at the probe's flags alone, so no parsed setting can change its answer.
 */
#include "shared/midi/blaster_settings.h"

namespace shared::midi {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for a character that is no digit and also for one too large for the base, so an 'A'
// ends a decimal number.
int digit_value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The leading number of `text` in `base`, in the 16 bits of the old fields.
// False when it has no digit (the value then stays as it was).
bool read_number(std::string_view text, int base, std::uint16_t& value) {
    std::uint32_t v = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const int d = digit_value(text[i], base);
        if (d < 0) break;
        // Masked after every digit, so an overlong number keeps its low 16 bits: hexadecimal 12345
        // gives 0x2345.
        v = (v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d)) & 0xFFFF;
    }
    if (i == 0) return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

CardPorts derive_ports(std::uint16_t base) {
    const auto at = [base](int off) { return static_cast<std::uint16_t>(base + off); };
    // In the order of CardPorts' members; base 0x220 gives 0x226, 0x22A, 0x22C, 0x22E, 0x224 and
    // 0x225.
    return {at(6), at(0x0A), at(0x0C), at(0x0E), at(4), at(5)};
}

void parse_blaster(std::string_view value, CardSettings& settings) {
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_blank(value[i])) ++i;
        const std::size_t begin = i;
        while (i < value.size() && !is_blank(value[i])) ++i;
        if (i == begin) break;
        const std::string_view word = value.substr(begin, i - begin);
        // An empty word has already left the loop, so word[0] and substr(1) are valid.
        const std::string_view rest = word.substr(1);
        std::uint16_t number = 0;
        switch (word[0]) {
        case 'A': case 'a':
            if (read_number(rest, 16, number)) settings.base = number;
            break;
        case 'I': case 'i':
            if (read_number(rest, 10, number)) settings.irq = number;
            break;
        case 'T': case 't':
            if (read_number(rest, 10, number)) settings.type = static_cast<std::int16_t>(number);
            break;
        default:
            break;
        }
    }
}

CardSettings read_card_settings(const char* blaster, shared::config::ConfigBlock& config) {
    CardSettings settings;
    settings.base = config.BLASTERADD();
    settings.irq = config.BLASTERINT();
    settings.type = config.BLASTERTYPE();
    // Tests for null, not for empty: an empty BLASTER still derives the ports, from the configured
    // base.
    if (blaster == nullptr) return settings;
    parse_blaster(blaster, settings);
    config.set_BLASTERADD(settings.base);
    config.set_BLASTERINT(settings.irq);
    config.set_BLASTERTYPE(settings.type);
    settings.from_blaster = true;
    settings.ports = derive_ports(settings.base);
    return settings;
}

// -x leaves everything closed. Otherwise any device that opened makes the card
// present: with speakers and no MIDI the FM tracks are still heard. Simulation
// (and its synthetic input) is only for a run where nothing opened.
CardDecision decide_card(const CardProbe& probe) {
    if (probe.option_x) return {false, CardNotice::none};
    const bool present = probe.midi_opened || probe.audio_opened;
    // Comes before the no-card case, so a chosen device that failed is reported even when audio
    // opened or auto_flags is set.
    if (probe.midi_chosen && !probe.midi_opened) return {present, CardNotice::unable_to_reset};
    if (!present) return {false, probe.auto_flags ? CardNotice::none : CardNotice::no_card};
    return {true, CardNotice::none};
}

bool midi_chosen_by(const char* kolmmidi) {
    // The null test must stay first, as the other two read through the pointer. The match is
    // exact, so "None" counts as a device.
    return kolmmidi != nullptr && *kolmmidi != '\0' && std::string_view(kolmmidi) != "none";
}

const char* card_notice_text(CardNotice notice) {
    switch (notice) {
    case CardNotice::unable_to_reset: return "Unable to reset SB card...";
    case CardNotice::no_card: return "No card detected! Check BLASTER variable or config... Hit any key.";
    case CardNotice::none: break;
    }
    return "";
}

const char* reinit_card_text(bool success) {
    return success ? "SB card initialized" : "Unable to reset SB card";
}

}  // namespace shared::midi
