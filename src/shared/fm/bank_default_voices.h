#pragma once
// The shipped instruments of the default FM block, in General MIDI order.
//
// Designed for the OPL2's two-operator voice: in a serial voice (FM) the
// modulator's level and multiple set the brightness and the harmonics, its
// feedback adds saw-like overtones; a parallel voice adds two sine-family
// partials (organs, fifths). Percussive families have a decaying carrier
// (no sustained envelope); bowed, blown and organ families hold. Metallic
// sounds use non-integer ratios between the operators' multiples.
// The carrier's level bits are replaced by the channel volume when a program
// is loaded, so only the modulator's level matters in a serial voice.
//
// Included by bank_default.cpp only: the block must exist once in a program.

#include <array>

#include "shared/fm/bank_instrument.h"

namespace shared::fm::default_voices {

// Operator flags of registers 0x20/0x23.
inline constexpr int TREM = 0x80, VIB = 0x40, HOLD = 0x20, KSR = 0x10;

struct Op {
    int mult;                                 // frequency multiple (0 = one half)
    int level;                                // attenuation, 0.75 dB steps, 0 loudest
    int attack, decay, sustain, release;      // rates 0..15 (15 fastest); sustain 0 = loudest
    int wave = 0;                             // 0 sine, 1 half sine, 2 rectified sine, 3 pulses
    int flags = 0;                            // TREM VIB HOLD KSR
    int ksl = 0;                              // key-scale level 0..3
};

constexpr FmInstrument voice(Op m, Op c, int feedback, int parallel, int velocity_off = 0, int transpose = 0) {
    auto u8 = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    FmInstrument r{};
    r.bytes = {u8(m.flags | m.mult),          u8(c.flags | c.mult),
               u8(m.ksl << 6 | m.level),      u8(c.ksl << 6 | c.level),
               u8(m.attack << 4 | m.decay),   u8(c.attack << 4 | c.decay),
               u8(m.sustain << 4 | m.release), u8(c.sustain << 4 | c.release),
               u8(m.wave),                    u8(c.wave),
               u8(feedback << 1 | parallel),  u8(velocity_off),
               u8(transpose)};
    return r;
}

constexpr FmInstrument raw(std::array<std::uint8_t, FM_RECORD_SIZE> bytes) { return FmInstrument{bytes}; }

}  // namespace shared::fm::default_voices

namespace shared::fm {

inline constexpr std::array<FmInstrument, FM_BANK_SIZE> DEFAULT_VOICES = [] {
    using namespace default_voices;
    constexpr int H = HOLD, K = KSR, V = VIB, T = TREM;
    return std::array<FmInstrument, FM_BANK_SIZE>{
        // --- piano ---------------------------------------------------------------
        raw({0x21, 0x31, 0x5A, 0x00, 0xE1, 0xB1, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}),  //   0 acoustic grand
        raw({0x21, 0x31, 0x1F, 0x00, 0xE1, 0xB2, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}),  //   1 bright piano
        raw({0x23, 0x31, 0x21, 0x00, 0xE1, 0xB2, 0x15, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}),  //   2 electric grand
        voice({1, 24, 15, 2, 2, 5, 0, H}, {1, 0, 13, 2, 15, 6, 0, H | K}, 3, 0),              //   3 honky-tonk
        voice({1, 30, 15, 4, 5, 4, 0, K}, {1, 0, 14, 2, 14, 5, 0, H | K}, 1, 0),              //   4 electric piano 1 (tine)
        voice({14, 36, 15, 5, 6, 5, 0, K}, {1, 0, 15, 2, 14, 5, 0, H | K}, 0, 0),             //   5 electric piano 2 (bell tine)
        voice({4, 20, 15, 3, 3, 5, 0, 0, 1}, {1, 0, 15, 3, 15, 6, 0, H | K}, 5, 0),          //   6 harpsichord
        voice({3, 18, 15, 5, 4, 6, 1, 0}, {1, 0, 15, 4, 15, 7, 1, H | K}, 4, 0),             //   7 clavinet
        // --- chromatic percussion ------------------------------------------------
        voice({4, 30, 15, 4, 7, 4, 0, K}, {1, 0, 15, 3, 15, 5, 0, H | K}, 0, 0),             //   8 celesta
        voice({7, 28, 15, 5, 8, 5, 0, K}, {2, 0, 15, 3, 15, 4, 0, H | K}, 0, 0, 0, -12),             //   9 glockenspiel
        voice({9, 32, 15, 3, 6, 4, 0, K}, {2, 0, 15, 2, 15, 4, 0, H | K}, 0, 0, 0, -12),             //  10 music box
        voice({4, 36, 15, 3, 4, 4, 0, T}, {1, 0, 15, 2, 15, 4, 0, T | H | K}, 0, 0),         //  11 vibraphone
        voice({4, 22, 15, 7, 15, 7, 0, K}, {1, 0, 15, 5, 15, 7, 0, H | K}, 0, 0),            //  12 marimba
        voice({7, 22, 15, 8, 15, 8, 0, K}, {2, 0, 15, 6, 15, 8, 0, H | K}, 0, 0, 0, -12),            //  13 xylophone
        voice({7, 24, 15, 2, 5, 3, 0, 0}, {2, 0, 15, 2, 15, 3, 0, H}, 2, 0, 0, -12),                 //  14 tubular bells
        voice({3, 20, 15, 3, 4, 5, 0, K}, {1, 0, 15, 3, 15, 5, 0, H | K}, 5, 0),             //  15 dulcimer
        // --- organ (additive: both operators heard) -------------------------------
        voice({1, 2, 15, 0, 0, 6, 0, H}, {2, 6, 15, 0, 0, 6, 0, H}, 3, 1),                   //  16 drawbar organ
        voice({1, 2, 15, 0, 0, 6, 0, H}, {4, 4, 15, 6, 15, 6, 0, K}, 2, 1),                  //  17 percussive organ
        voice({1, 2, 15, 0, 0, 7, 1, V | H}, {3, 4, 15, 0, 0, 7, 0, V | H}, 5, 1),           //  18 rock organ
        voice({1, 4, 10, 0, 0, 4, 0, H}, {4, 6, 9, 0, 0, 4, 0, H}, 1, 1),                    //  19 church organ
        voice({2, 6, 11, 0, 0, 5, 1, V | H}, {1, 2, 12, 0, 0, 5, 0, H}, 4, 1),               //  20 reed organ
        voice({1, 22, 13, 1, 1, 6, 1, V | H}, {1, 0, 12, 0, 0, 6, 0, V | H}, 5, 0),          //  21 accordion
        voice({1, 20, 13, 1, 2, 6, 0, V | H}, {1, 0, 13, 1, 1, 6, 0, V | H}, 6, 0),          //  22 harmonica
        voice({2, 24, 12, 1, 1, 6, 1, V | H}, {1, 0, 12, 0, 0, 6, 0, V | H}, 5, 0),          //  23 tango accordion
        // --- guitar ----------------------------------------------------------------
        voice({1, 26, 15, 5, 6, 5, 0, K}, {1, 0, 15, 3, 15, 6, 0, H | K}, 3, 0),             //  24 nylon guitar
        voice({3, 28, 15, 4, 5, 5, 0, K}, {1, 0, 15, 3, 15, 6, 0, H | K}, 4, 0),             //  25 steel guitar
        voice({1, 30, 15, 3, 4, 5, 0, K}, {1, 0, 15, 2, 15, 6, 0, H | K}, 2, 0),             //  26 jazz guitar
        voice({2, 30, 15, 3, 4, 6, 0, K}, {1, 0, 15, 2, 15, 6, 0, H | K}, 4, 0),             //  27 clean guitar
        voice({1, 20, 15, 8, 15, 8, 0, K}, {1, 0, 15, 7, 15, 9, 0, H | K}, 4, 0),            //  28 muted guitar
        voice({1, 14, 15, 1, 2, 6, 1, H}, {1, 2, 15, 1, 3, 6, 1, H}, 6, 0),                  //  29 overdriven guitar
        voice({1, 12, 15, 1, 1, 6, 1, H}, {1, 2, 15, 1, 2, 6, 1, H}, 6, 0),                   //  30 distortion guitar
        voice({4, 34, 15, 3, 6, 5, 0, 0}, {2, 0, 15, 3, 15, 5, 0, H}, 0, 0),                 //  31 guitar harmonics
        // --- bass --------------------------------------------------------------------
        voice({1, 22, 15, 4, 6, 6, 0, 0}, {1, 0, 15, 3, 15, 7, 0, H}, 2, 0),                 //  32 acoustic bass
        voice({1, 24, 15, 4, 6, 6, 0, 0}, {1, 0, 15, 2, 15, 7, 0, H}, 3, 0),                 //  33 finger bass
        voice({1, 18, 15, 5, 7, 6, 0, 0}, {1, 0, 15, 2, 15, 7, 0, H}, 5, 0),                 //  34 picked bass
        voice({1, 28, 12, 2, 4, 5, 0, 0}, {1, 0, 13, 1, 14, 6, 0, H}, 2, 0),                 //  35 fretless bass
        voice({3, 16, 15, 6, 8, 6, 0, 0}, {1, 0, 15, 3, 15, 7, 0, H}, 5, 0),                 //  36 slap bass 1
        voice({2, 14, 15, 6, 7, 6, 1, 0}, {1, 0, 15, 3, 15, 7, 0, H}, 6, 0),                 //  37 slap bass 2
        voice({1, 12, 15, 3, 4, 7, 0, H}, {1, 0, 15, 2, 6, 7, 0, H}, 6, 0),                  //  38 synth bass 1
        voice({1, 14, 15, 2, 3, 7, 0, H}, {1, 0, 15, 1, 4, 7, 0, H}, 6, 0),                  //  39 synth bass 2
        // --- strings ----------------------------------------------------------------
        voice({1, 24, 7, 1, 1, 5, 0, V | H}, {1, 0, 6, 0, 0, 5, 0, V | H}, 6, 0),            //  40 violin
        voice({1, 22, 6, 1, 1, 5, 0, V | H}, {1, 0, 6, 0, 0, 5, 0, V | H}, 5, 0),            //  41 viola
        voice({1, 20, 6, 1, 1, 5, 0, V | H}, {1, 0, 5, 0, 0, 5, 0, V | H}, 5, 0),            //  42 cello
        voice({1, 18, 6, 1, 1, 5, 0, V | H}, {1, 0, 5, 0, 0, 5, 0, V | H}, 4, 0),            //  43 contrabass
        voice({1, 24, 9, 1, 1, 5, 0, T | H}, {1, 0, 8, 0, 0, 5, 0, T | V | H}, 6, 0),        //  44 tremolo strings
        voice({1, 26, 15, 6, 8, 6, 0, 0}, {1, 0, 15, 6, 15, 6, 0, H}, 4, 0),                 //  45 pizzicato strings
        voice({1, 34, 15, 3, 5, 4, 0, K}, {1, 0, 15, 2, 15, 4, 0, H | K}, 1, 0),             //  46 harp
        voice({1, 26, 15, 4, 6, 4, 0, 0}, {1, 0, 15, 3, 15, 4, 0, H}, 4, 0),                 //  47 timpani
        // --- ensemble ----------------------------------------------------------------
        voice({1, 26, 6, 1, 1, 4, 0, V | H}, {1, 0, 5, 0, 0, 4, 0, V | H}, 5, 0),            //  48 string ensemble 1
        voice({1, 28, 4, 1, 1, 3, 0, V | H}, {1, 0, 4, 0, 0, 3, 0, V | H}, 4, 0),            //  49 string ensemble 2
        voice({1, 20, 6, 1, 1, 4, 0, V | H}, {1, 0, 5, 0, 0, 4, 0, V | H}, 6, 0),            //  50 synth strings 1
        voice({2, 22, 4, 1, 1, 3, 0, V | H}, {1, 0, 4, 0, 0, 3, 0, V | H}, 5, 0),            //  51 synth strings 2
        voice({2, 10, 6, 1, 1, 4, 0, V | H}, {1, 6, 5, 0, 0, 4, 0, V | H}, 0, 1),            //  52 choir aahs
        voice({1, 30, 6, 1, 1, 4, 0, V | H}, {1, 0, 5, 0, 0, 4, 0, V | H}, 0, 0),            //  53 voice oohs
        voice({4, 12, 6, 1, 1, 4, 0, V | H}, {1, 4, 6, 0, 0, 4, 0, V | H}, 1, 1),            //  54 synth voice
        voice({1, 12, 15, 3, 6, 5, 0, 0}, {1, 0, 15, 4, 15, 5, 0, H}, 6, 0),                 //  55 orchestra hit
        // --- brass (the modulator swells after the carrier) ------------------------
        voice({1, 18, 8, 1, 2, 6, 0, V | H}, {1, 0, 12, 1, 1, 6, 0, V | H}, 6, 0),           //  56 trumpet
        voice({1, 20, 7, 1, 2, 6, 0, V | H}, {1, 0, 10, 1, 1, 6, 0, V | H}, 6, 0),           //  57 trombone
        voice({1, 18, 7, 1, 2, 6, 0, V | H}, {1, 0, 10, 1, 1, 6, 0, V | H}, 5, 0),           //  58 tuba
        voice({3, 22, 9, 1, 2, 6, 0, V | H}, {1, 0, 12, 1, 1, 6, 0, V | H}, 4, 0),           //  59 muted trumpet
        voice({1, 28, 6, 1, 2, 5, 0, V | H}, {1, 0, 8, 1, 1, 5, 0, V | H}, 3, 0),            //  60 french horn
        voice({1, 16, 8, 1, 2, 6, 0, V | H}, {1, 0, 11, 1, 1, 6, 0, V | H}, 6, 0),           //  61 brass section
        voice({1, 14, 10, 2, 3, 6, 1, H}, {1, 0, 12, 1, 1, 6, 0, H}, 6, 0),                  //  62 synth brass 1
        voice({2, 18, 8, 2, 3, 6, 0, V | H}, {1, 0, 10, 1, 1, 6, 0, V | H}, 6, 0),           //  63 synth brass 2
        // --- reed ----------------------------------------------------------------------
        voice({1, 22, 10, 1, 1, 6, 0, V | H}, {1, 0, 11, 1, 1, 6, 0, V | H}, 4, 0),          //  64 soprano sax
        voice({1, 20, 10, 1, 1, 6, 0, V | H}, {1, 0, 11, 1, 1, 6, 0, V | H}, 5, 0),          //  65 alto sax
        voice({1, 18, 9, 1, 1, 6, 0, V | H}, {1, 0, 10, 1, 1, 6, 0, V | H}, 6, 0),           //  66 tenor sax
        voice({1, 18, 9, 1, 1, 6, 0, V | H}, {1, 0, 10, 1, 1, 6, 0, V | H}, 6, 0),           //  67 baritone sax
        voice({3, 24, 11, 1, 1, 6, 0, V | H}, {1, 0, 11, 0, 0, 6, 0, V | H}, 3, 0),          //  68 oboe
        voice({3, 22, 10, 1, 1, 6, 0, V | H}, {1, 0, 10, 0, 0, 6, 0, V | H}, 3, 0),          //  69 english horn
        voice({1, 22, 10, 1, 1, 6, 1, V | H}, {1, 0, 10, 0, 0, 6, 0, V | H}, 4, 0),          //  70 bassoon
        voice({2, 24, 11, 1, 1, 6, 0, V | H}, {1, 0, 11, 0, 0, 6, 0, V | H}, 0, 0),          //  71 clarinet
        // --- pipe (pure tones, breath in the modulator's feedback) ------------------------
        voice({1, 40, 10, 1, 1, 5, 0, V | H}, {1, 0, 10, 0, 0, 5, 0, V | H}, 2, 0),          //  72 piccolo
        voice({1, 38, 9, 1, 1, 5, 0, V | H}, {1, 0, 9, 0, 0, 5, 0, V | H}, 3, 0),            //  73 flute
        voice({1, 34, 10, 1, 1, 5, 0, H}, {1, 0, 10, 0, 0, 5, 0, H}, 1, 0),                  //  74 recorder
        voice({3, 36, 8, 2, 3, 5, 0, V | H}, {1, 0, 8, 0, 0, 5, 0, V | H}, 6, 0),            //  75 pan flute
        voice({1, 30, 7, 2, 4, 5, 0, H}, {1, 0, 7, 0, 0, 5, 0, V | H}, 7, 0),                //  76 blown bottle
        voice({1, 30, 8, 2, 3, 5, 0, V | H}, {1, 0, 7, 0, 0, 5, 0, V | H}, 7, 0),            //  77 shakuhachi
        voice({1, 63, 12, 0, 0, 5, 0, V | H}, {1, 0, 12, 0, 0, 5, 0, V | H}, 0, 0),          //  78 whistle
        voice({1, 44, 11, 0, 0, 5, 0, V | H}, {1, 0, 11, 0, 0, 5, 0, V | H}, 1, 0),          //  79 ocarina
        // --- synth lead -------------------------------------------------------------------
        voice({2, 16, 15, 0, 0, 6, 0, H}, {1, 0, 15, 0, 0, 6, 0, H}, 7, 0),                  //  80 square lead
        voice({1, 10, 15, 0, 0, 6, 0, H}, {1, 0, 15, 0, 0, 6, 0, H}, 6, 0),                  //  81 sawtooth lead
        voice({1, 30, 13, 1, 1, 6, 0, V | H}, {1, 0, 12, 0, 0, 6, 2, V | H}, 5, 0),          //  82 calliope
        voice({1, 14, 15, 7, 10, 6, 0, H}, {1, 0, 15, 1, 1, 6, 0, H}, 6, 0),                 //  83 chiff lead
        voice({1, 12, 15, 1, 2, 6, 1, H}, {1, 0, 15, 1, 2, 6, 2, H}, 6, 0),                  //  84 charang
        voice({1, 24, 10, 1, 1, 5, 0, V | H}, {1, 0, 10, 0, 0, 5, 1, V | H}, 3, 0),          //  85 voice lead
        voice({3, 4, 15, 0, 0, 6, 0, H}, {2, 2, 15, 0, 0, 6, 0, H}, 4, 1, 0, -12),                   //  86 fifths lead
        voice({1, 12, 15, 1, 1, 6, 1, H}, {1, 0, 15, 1, 2, 6, 0, H}, 6, 0),                  //  87 bass and lead
        // --- synth pad (slow attacks, long releases) ---------------------------------------
        voice({2, 30, 6, 2, 4, 4, 0, V | H}, {1, 0, 5, 1, 2, 4, 0, V | H}, 2, 0),            //  88 new age pad
        voice({1, 28, 4, 1, 1, 4, 0, V | H}, {1, 0, 4, 0, 0, 4, 0, V | H}, 3, 0),            //  89 warm pad
        voice({1, 18, 9, 2, 3, 4, 0, V | H}, {1, 0, 9, 1, 1, 4, 0, V | H}, 6, 0),            //  90 polysynth pad
        voice({1, 8, 4, 1, 1, 4, 0, V | H}, {2, 6, 4, 0, 0, 4, 0, V | H}, 0, 1),             //  91 choir pad
        voice({1, 26, 3, 1, 1, 4, 0, V | H}, {1, 0, 4, 0, 0, 4, 0, V | H}, 5, 0),            //  92 bowed pad
        voice({5, 24, 5, 1, 1, 4, 0, H}, {1, 0, 5, 0, 0, 4, 0, V | H}, 3, 0),                //  93 metallic pad
        voice({2, 10, 3, 1, 1, 4, 0, T | H}, {1, 4, 4, 0, 0, 4, 0, V | H}, 2, 1),            //  94 halo pad
        voice({1, 20, 2, 1, 1, 3, 1, H}, {1, 0, 5, 0, 0, 4, 0, V | H}, 6, 0),                //  95 sweep pad
        // --- synth effects ---------------------------------------------------------------------
        voice({8, 30, 15, 3, 6, 3, 0, 0}, {1, 0, 15, 3, 15, 3, 0, H}, 3, 0),                 //  96 rain
        voice({1, 24, 5, 1, 2, 3, 0, V | H}, {2, 0, 6, 1, 1, 3, 0, V | H}, 4, 0),            //  97 soundtrack
        voice({7, 30, 15, 2, 5, 3, 0, 0}, {2, 0, 15, 2, 15, 3, 0, H}, 1, 0, 0, -12),                 //  98 crystal
        voice({3, 26, 10, 2, 4, 3, 0, V | H}, {1, 0, 11, 1, 2, 3, 0, V | H}, 4, 0),          //  99 atmosphere
        voice({4, 24, 12, 2, 3, 3, 0, H}, {1, 0, 12, 1, 1, 3, 0, H}, 5, 0),                  // 100 brightness
        voice({1, 20, 3, 1, 2, 3, 2, V | H}, {1, 0, 3, 0, 0, 3, 0, V | H}, 6, 0),            // 101 goblins
        voice({5, 28, 12, 2, 4, 2, 0, V}, {1, 0, 14, 1, 8, 2, 0, V | H}, 3, 0),              // 102 echoes
        voice({6, 22, 8, 1, 2, 3, 1, T | H}, {1, 0, 8, 0, 0, 3, 0, V | H}, 5, 0),            // 103 sci-fi
        // --- ethnic ------------------------------------------------------------------------------
        voice({1, 14, 15, 2, 3, 4, 1, 0}, {1, 0, 15, 2, 15, 5, 0, H}, 6, 0),                 // 104 sitar
        voice({3, 20, 15, 6, 8, 6, 0, K}, {1, 0, 15, 4, 15, 6, 0, H | K}, 5, 0),             // 105 banjo
        voice({2, 18, 15, 6, 8, 6, 0, 0}, {1, 0, 15, 4, 15, 6, 0, H}, 6, 0),                 // 106 shamisen
        voice({3, 24, 15, 4, 6, 5, 0, K}, {1, 0, 15, 3, 15, 5, 0, H | K}, 3, 0),             // 107 koto
        voice({6, 28, 15, 6, 9, 5, 0, 0}, {1, 0, 15, 4, 15, 5, 0, H}, 0, 0),                 // 108 kalimba
        voice({1, 16, 13, 0, 0, 6, 1, H}, {1, 0, 13, 0, 0, 6, 0, V | H}, 6, 0),              // 109 bagpipe
        voice({1, 20, 9, 1, 1, 6, 0, V | H}, {1, 0, 9, 0, 0, 6, 0, V | H}, 6, 0),            // 110 fiddle
        voice({2, 20, 11, 1, 1, 6, 1, V | H}, {1, 0, 11, 0, 0, 6, 0, V | H}, 5, 0),          // 111 shanai
        // --- percussive ----------------------------------------------------------------------------
        voice({7, 26, 15, 4, 8, 4, 0, 0}, {3, 0, 15, 3, 15, 4, 0, H}, 2, 0, 0, -19),                 // 112 tinkle bell
        voice({5, 22, 15, 5, 10, 5, 0, 0}, {2, 0, 15, 4, 15, 5, 0, H}, 3, 0, 0, -12),                // 113 agogo
        voice({3, 30, 15, 3, 6, 5, 0, 0}, {1, 0, 15, 3, 15, 5, 0, H}, 1, 0),                 // 114 steel drums
        voice({7, 16, 15, 9, 15, 9, 0, 0}, {3, 0, 15, 8, 15, 9, 0, H}, 5, 0, 0, -19),                // 115 woodblock
        voice({0, 10, 15, 6, 12, 6, 0, 0}, {0, 0, 15, 4, 15, 5, 0, H}, 7, 0),                // 116 taiko drum
        voice({0, 22, 15, 5, 10, 5, 0, 0}, {1, 0, 15, 4, 15, 5, 0, H}, 4, 0),                // 117 melodic tom
        voice({0, 18, 15, 4, 9, 5, 0, 0}, {0, 0, 15, 3, 15, 5, 0, H}, 6, 0),                 // 118 synth drum
        voice({15, 4, 1, 1, 1, 15, 0, H}, {14, 0, 2, 1, 1, 15, 0, H}, 7, 0),                 // 119 reverse cymbal
        // --- sound effects -----------------------------------------------------------------------------
        voice({15, 8, 15, 8, 15, 8, 0, 0}, {5, 0, 15, 7, 15, 8, 0, H}, 7, 0),                // 120 guitar fret noise
        voice({15, 0, 6, 2, 4, 6, 0, H}, {1, 6, 7, 2, 4, 6, 0, H}, 7, 1),                    // 121 breath noise
        voice({15, 0, 2, 1, 2, 2, 0, T | H}, {12, 2, 2, 1, 2, 2, 0, T | H}, 7, 1),           // 122 seashore
        voice({4, 16, 12, 2, 4, 6, 0, V | H}, {8, 0, 12, 2, 4, 6, 0, V | H}, 3, 0),          // 123 bird tweet
        voice({7, 12, 15, 0, 0, 8, 3, T | H}, {4, 0, 15, 0, 0, 8, 0, T | H}, 2, 0),          // 124 telephone ring
        voice({15, 6, 5, 0, 0, 4, 0, T | H}, {0, 0, 5, 0, 0, 4, 0, T | H}, 7, 0),            // 125 helicopter
        voice({15, 2, 4, 2, 3, 3, 0, T | H}, {13, 4, 4, 2, 3, 3, 0, T | H}, 7, 1),           // 126 applause
        raw({0x30, 0x12, 0x00, 0x08, 0x51, 0xA2, 0x61, 0xF4, 0x00, 0x00, 0x0E, 0x00, 0x00}),  // 127 gunshot
        // --- rhythm section ------------------------------------------------------------------------------
        raw({0x06, 0x02, 0x00, 0x00, 0xEA, 0xEA, 0xF5, 0xF5, 0x00, 0x00, 0x01, 0x01, 0x00}),  // 128 bass drum
        raw({0x06, 0x00, 0x06, 0x00, 0xB8, 0xF7, 0x3F, 0xF6, 0x01, 0x02, 0x00, 0x00, 0x00}),  // 129 hi-hat, snare
        raw({0xD2, 0xC3, 0x00, 0x0E, 0xF7, 0xC5, 0x86, 0xB7, 0x00, 0x00, 0x00, 0x00, 0x00}),  // 130 tom, cymbal
    };
}();

}  // namespace shared::fm
