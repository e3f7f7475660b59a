#pragma once
// A listener to what a program sends to its MIDI output: the built-in
// synthesizer hears the same bytes, at the moment they go out.

#include <cstddef>
#include <cstdint>

namespace platform::midi {

class MidiTap {
public:
    virtual ~MidiTap() = default;
    // One unit as it goes to the device (running status as the port chose it;
    // a sysex dump whole or in parts). Called by one writer at a time (the
    // port serialises its writers), from the timer thread or the foreground.
    // `listened` tells whether something listens at the device's far end.
    virtual void on_output(const std::uint8_t* bytes, std::size_t count, bool listened) = 0;
};

}  // namespace platform::midi
