#pragma once
// DeviceLink: the device end both MIDI ports share (the sequencer's MidiPort
// and the editors' MidiBytePort): the device, or none in simulation; its input
// started and stopped; and the sticky write failure, reported once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/midi/midi_device.h"

namespace shared::midi {

class DeviceLink {
public:
    explicit DeviceLink(std::unique_ptr<platform::midi::MidiDevice> device) : device_(std::move(device)) {}

    // True when no device stands behind the port (-x, nothing opened).
    bool simulated() const { return device_ == nullptr; }
    platform::midi::MidiDevice* device() const { return device_.get(); }

    // Starts input into `sink`; true at once without a device. A started
    // device also cleared its write failure: a stuck device gets another
    // chance, and a new failure is reported again.
    bool start(platform::midi::InputSink& sink);
    // Stops input; device connections are kept. Harmless without a device.
    void stop();

    // One unit to the device; a failed write makes the failure stand.
    bool write(const std::uint8_t* bytes, std::size_t count);
    void mark_failed() { failed_.store(true, std::memory_order_release); }
    // Sticky: a write failed (stuck or lost device). take_output_failure() is
    // true once per failure, so the program reports it once.
    bool output_failed() const { return failed_.load(std::memory_order_acquire); }
    bool take_output_failure();

private:
    std::unique_ptr<platform::midi::MidiDevice> device_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> reported_{false};
};

}  // namespace shared::midi
