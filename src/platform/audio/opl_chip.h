#pragma once
// The OPL2 chip as the FM driver sees it, and the card's mixer.
//
// The driver (shared/fm/fm_driver) produces a sequence of register writes; an
// OplChip receives exactly that sequence. Implementations: the emulated chip that
// feeds the audio thread (opl_emulated.h), the register log (opl_log.h), the null
// chip (nothing heard), and in tests a recording fake.

#include <cstdint>

namespace platform::audio {

class OplChip {
public:
    virtual ~OplChip() = default;

    // Called by the FM driver, on the timer thread or (serialised with it) the
    // foreground. The implementer owes: never block for long, never allocate on
    // the way to the audio thread; the write takes effect at the moment of the call.
    virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
};

// The card's mixer chip (registers 0x02 master, 0x06 FM; volume in bits 1-3).
class MixerPort {
public:
    virtual ~MixerPort() = default;

    // Called by the FM driver's set_mixer. The implementer scales its output.
    virtual void write_mixer(std::uint8_t reg, std::uint8_t value) = 0;
};

// The PC speaker: a square wave at 1193182 / divisor Hz (divisor 0 counts as
// 65536, as on the interval timer). Called from the tick routine.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speaker_on(std::uint16_t divisor) = 0;
    virtual void speaker_off() = 0;
};

// A chip that hears nothing (no audio, or write mode 0 upstream).
class NullChip final : public OplChip {
public:
    void write(std::uint8_t, std::uint8_t) override {}
};

}  // namespace platform::audio
