#pragma once
// Which keys are sounding, per channel, while a track is read.
//
// Both readers pair notes as they go: one 16-bit channel mask per key.

#include <array>
#include <cstdint>

namespace seq::files {

class NoteTable {
public:
    bool sounding(int channel, int key) const { return masks_[key & 0x7F] & bit(channel); }
    void start(int channel, int key) { masks_[key & 0x7F] |= bit(channel); }
    void stop(int channel, int key) {
        masks_[key & 0x7F] = static_cast<std::uint16_t>(masks_[key & 0x7F] & ~bit(channel));
    }
    void clear() { masks_.fill(0); }

    // Calls f(channel, key) for every sounding key, in key order then channel order.
    template <typename F>
    void for_each_sounding(F&& f) const {
        for (int key = 0; key < 128; ++key)
            if (masks_[key])
                for (int ch = 0; ch < 16; ++ch)
                    if (masks_[key] & bit(ch)) f(ch, key);
    }
    int count() const {
        int n = 0;
        for_each_sounding([&](int, int) { ++n; });
        return n;
    }

private:
    static std::uint16_t bit(int channel) { return static_cast<std::uint16_t>(1u << (channel & 15)); }
    std::array<std::uint16_t, 128> masks_{};
};

}  // namespace seq::files
