#pragma once
// The 2000-byte receive ring: every byte MIDI IN delivers (active sensing
// dropped), written by the device's reader thread and read by the editor,
// which forwards it (MIDI thru), captures answers from it, and shows it as
// the IN buffer. A writer that laps a reader overwrites unread bytes, as the
// old ring did; readers keep their own positions as running counts.

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/midi/midi_device.h"

namespace patchedit::transfer {

inline constexpr std::size_t RING_BYTES = 2000;

class ReceiveRing : public platform::midi::InputSink {
public:
    void on_midi_byte(std::uint8_t byte) override;

    // Bytes written since the start (a running count; index = count % RING_BYTES).
    std::uint64_t written() const { return written_.load(std::memory_order_acquire); }
    std::uint8_t at(std::uint64_t count) const { return bytes_[count % RING_BYTES]; }

private:
    std::array<std::uint8_t, RING_BYTES> bytes_{};
    std::atomic<std::uint64_t> written_{0};
};

}  // namespace patchedit::transfer
