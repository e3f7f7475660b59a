#pragma once
// A chip and a mixer that record what the driver writes, for register-level tests.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/opl_chip.h"

namespace shared::fm::testing {

using Write = std::pair<int, int>;  // register, value

class RecordingChip final : public platform::audio::OplChip {
public:
    void write(std::uint8_t reg, std::uint8_t value) override { writes.emplace_back(reg, value); }
    std::vector<Write> take() { return std::exchange(writes, {}); }
    std::vector<Write> writes;
};

class RecordingMixer final : public platform::audio::MixerPort {
public:
    void write_mixer(std::uint8_t reg, std::uint8_t value) override { writes.emplace_back(reg, value); }
    std::vector<Write> writes;
};

// "B1=2E A1=B2" style text, so a failing comparison reads like a register trace.
inline std::string trace(const std::vector<Write>& writes) {
    std::string out;
    char buf[16];
    for (auto [r, v] : writes) {
        std::snprintf(buf, sizeof buf, "%s%02X=%02X", out.empty() ? "" : " ", r, v);
        out += buf;
    }
    return out;
}

// The value last written to reg, or -1.
inline int last_value(const std::vector<Write>& writes, int reg) {
    for (auto it = writes.rbegin(); it != writes.rend(); ++it)
        if (it->first == reg) return it->second;
    return -1;
}

inline bool wrote(const std::vector<Write>& writes, int reg) { return last_value(writes, reg) >= 0; }

}  // namespace shared::fm::testing
