/*
 * Builds up card settings in steps and checks each one. parse_blaster lays the words of a string
 * over settings that already hold values, so a missing or unreadable word leaves its field alone.
 * read_card_settings fills those starting values from a ConfigBlock, applies the string, writes
 * the result back into the block and derives the port addresses from the base. Card detection is
 * tested apart from this, as a mapping from five probe flags to a decision and a notice.
 */
#include "shared/midi/blaster_settings.h"

#include <gtest/gtest.h>

namespace shared::midi {
namespace {

TEST(Blaster, WordsOfTheVariable) {
    struct Case {
        const char* value;
        std::uint16_t base, irq;
        std::int16_t type;
    };
    // Starting values as the configuration block might hold them.
    const Case cases[] = {
        {"A220 I5 D1 T4", 0x220, 5, 4},
        {"a220 i5 d1 t4", 0x220, 5, 4},
        {"A240 D3 H7 P330 T6", 0x240, 9, 6},  // no I: the stored IRQ stays
        {"\tA280\t\tI10  ", 0x280, 10, 3},    // tabs and runs of blanks; IRQ 10 is kept
        {"", 0x300, 9, 3},
        {"   ", 0x300, 9, 3},
        {"Azz I T", 0x300, 9, 3},  // no digits: the values stay
        {"A2g0 I7x", 0x2, 7, 3},   // the leading number only
        {"A1FFFF", 0xFFFF, 9, 3},  // 16 bits, as the fields are
        {"X220 E5 Q1", 0x300, 9, 3},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row, so that a value parsed from one string cannot pass for a
        // kept one in the next.
        CardSettings s;
        s.base = 0x300;
        s.irq = 9;
        s.type = 3;
        parse_blaster(c.value, s);
        EXPECT_EQ(s.base, c.base) << '"' << c.value << '"';
        EXPECT_EQ(s.irq, c.irq) << '"' << c.value << '"';
        EXPECT_EQ(s.type, c.type) << '"' << c.value << '"';
    }
}

TEST(Blaster, SettingsStartFromTheConfigurationBlockAndBlasterOverridesThem) {
    shared::config::ConfigBlock config;
    config.set_BLASTERADD(0x240);
    config.set_BLASTERINT(5);
    config.set_BLASTERTYPE(3);

    // This call has to come before the one with a string: that one changes the block, and the base
    // would no longer be 0x240.
    const CardSettings absent = read_card_settings(nullptr, config);
    EXPECT_FALSE(absent.from_blaster);
    EXPECT_EQ(absent.base, 0x240);
    EXPECT_EQ(absent.ports, CardPorts{}) << "without BLASTER no port is derived";

    const CardSettings s = read_card_settings("A220 T6", config);
    EXPECT_TRUE(s.from_blaster);
    EXPECT_EQ(s.base, 0x220);
    EXPECT_EQ(s.irq, 5);
    EXPECT_EQ(s.type, 6);
    EXPECT_TRUE(s.fast_fm());
    EXPECT_TRUE(s.irq_served());
    EXPECT_EQ(config.BLASTERADD(), 0x220) << "the values go into the block in memory";
    EXPECT_EQ(config.BLASTERTYPE(), 6);
    EXPECT_EQ(s.ports, derive_ports(0x220));
}

// Each port is the base plus a fixed offset: 6, 0xA, 0xC and 0xE, then 4 and 5 for the mixer pair.
TEST(Blaster, DerivedPorts) {
    const CardPorts p = derive_ports(0x220);
    EXPECT_EQ(p.reset, 0x226);
    EXPECT_EQ(p.read_data, 0x22A);
    EXPECT_EQ(p.write, 0x22C);
    EXPECT_EQ(p.read_status, 0x22E);
    EXPECT_EQ(p.mixer_address, 0x224);
    EXPECT_EQ(p.mixer_data, 0x225);
}

TEST(CardDetection, PresentWhenMidiOrAudioOpens) {
    struct Case {
        const char* what;
        CardProbe probe;
        bool present;
        CardNotice notice;
    };
    // The flags are, in order: -x given, midi chosen, midi opened, audio opened, AUTO set. Without
    // -x a card is present when either midi or audio opened. The notice is separate from that: a
    // chosen midi that fails is reported even if audio plays or AUTO is set, while no_card needs
    // nothing chosen, nothing opened and no AUTO.
    const Case cases[] = {
        {"midi opened", {false, true, true, false, false}, true, CardNotice::none},
        {"default midi opened", {false, false, true, false, false}, true, CardNotice::none},
        {"audio only", {false, false, false, true, false}, true, CardNotice::none},
        {"-x with everything there", {true, true, true, true, false}, false, CardNotice::none},
        {"nothing opens", {false, false, false, false, false}, false, CardNotice::no_card},
        {"nothing opens, AUTO set", {false, false, false, false, true}, false, CardNotice::none},
        {"chosen midi fails, no audio", {false, true, false, false, false}, false, CardNotice::unable_to_reset},
        {"chosen midi fails, AUTO set", {false, true, false, false, true}, false, CardNotice::unable_to_reset},
        {"chosen midi fails, audio plays", {false, true, false, true, false}, true, CardNotice::unable_to_reset},
    };
    for (const Case& c : cases) {
        const CardDecision d = decide_card(c.probe);
        EXPECT_EQ(d.present, c.present) << c.what;
        EXPECT_EQ(d.notice, c.notice) << c.what;
    }
    EXPECT_STREQ(card_notice_text(CardNotice::no_card),
                 "No card detected! Check BLASTER variable or config... Hit any key.");
    EXPECT_STREQ(card_notice_text(CardNotice::unable_to_reset), "Unable to reset SB card...");
    EXPECT_STREQ(reinit_card_text(true), "SB card initialized");
    EXPECT_STREQ(reinit_card_text(false), "Unable to reset SB card");

    EXPECT_FALSE(midi_chosen_by(nullptr));
    EXPECT_FALSE(midi_chosen_by(""));
    EXPECT_FALSE(midi_chosen_by("none"));
    EXPECT_TRUE(midi_chosen_by("raw:/dev/snd/midiC1D0"));
    EXPECT_TRUE(midi_chosen_by("alsa"));
}

}  // namespace
}  // namespace shared::midi
