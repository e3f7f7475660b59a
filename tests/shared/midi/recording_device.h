#pragma once
// A MIDI device for the port tests: records every unit written, counts the
// starts and stops of input, and can be told to fail writes or a start.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/midi_device.h"

namespace shared::midi::testing {

using Bytes = std::vector<std::uint8_t>;

class RecordingDevice : public platform::midi::MidiDevice {
public:
    RecordingDevice() : MidiDevice(platform::midi::MidiBackend::none, "test") {}
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (fail_writes) {
            set_failure("stuck");
            return false;
        }
        units.emplace_back(bytes, bytes + count);
        return true;
    }
    bool start_input(platform::midi::InputSink& s) override {
        ++starts;
        sink = &s;
        clear_failure();
        return start_ok;
    }
    void stop_input() override {
        ++stops;
        sink = nullptr;
    }
    bool has_input() const override { return true; }
    std::string describe() const override { return "test device"; }

    Bytes wire() const {
        Bytes all;
        for (const auto& u : units) all.insert(all.end(), u.begin(), u.end());
        return all;
    }

    std::vector<Bytes> units;
    platform::midi::InputSink* sink = nullptr;
    bool fail_writes = false;
    bool start_ok = true;
    int starts = 0;
    int stops = 0;
};

}  // namespace shared::midi::testing
