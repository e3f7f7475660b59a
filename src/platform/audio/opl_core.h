#pragma once
// An emulated OPL2 core: register writes in, stereo 16-bit samples out.
//
// Two emulators from the adplug library: Nuked OPL3 (cycle-accurate, the
// default; an OPL3 without its new-mode bit behaves as an OPL2 with both
// outputs on) and the MAME fmopl YM3812 core (several times faster).
// A core is single-threaded: the audio thread (or an offline renderer) owns it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::audio {

enum class OplCoreKind { nuked, fast };

// "nuked" and "fast" (also "mame"); nothing for other names.
std::optional<OplCoreKind> opl_core_from_name(std::string_view name);
std::string_view opl_core_name(OplCoreKind kind);

class OplCore {
public:
    virtual ~OplCore() = default;
    virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
    // frames stereo frames (2 * frames samples, left first) into out.
    virtual void generate(std::int16_t* out, std::size_t frames) = 0;
    virtual void reset() = 0;
    // What brings this core to the common level, where one voice at full
    // level swings over 1/8 of full scale (Nuked's own; the fast core is 6 dB louder).
    virtual float level() const = 0;
};

std::unique_ptr<OplCore> make_opl_core(OplCoreKind kind, int sample_rate);

}  // namespace platform::audio
