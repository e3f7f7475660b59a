// The port's tap (the built-in synthesizer) hears exactly what the device is
// sent, unit by unit, also when no device stands behind the port.

#include <gtest/gtest.h>

#include "recording_device.h"
#include "shared/midi/midi_port.h"

namespace shared::midi {
namespace {

using testing::Bytes;
using testing::RecordingDevice;

// Copies each unit into its own Bytes, so that unit boundaries can be compared as well as content.
// The two vectors grow together: listened[i] belongs to units[i].
struct RecordingTap : platform::midi::MidiTap {
    std::vector<Bytes> units;
    std::vector<bool> listened;
    void on_output(const std::uint8_t* bytes, std::size_t count, bool l) override {
        units.emplace_back(bytes, bytes + count);
        listened.push_back(l);
    }
};

struct ListenedDevice : RecordingDevice {
    bool connected = true;
    bool output_connected() const override { return connected; }
};

// Covers the cases where the bytes sent differ from the arguments: the second note goes out as 62,
// 90 without its status, and the 0xC1 message drops its unused 0xFF.
void send_some(MidiPort& port) {
    port.out_message(0x90, 60, 100);
    port.out_message(0x90, 62, 90);  // running status
    port.out_byte(0xF8);
    const std::uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    port.out_bytes(dump, sizeof dump);
    port.out_message(0xC1, 5, 0xFF);
}

TEST(MidiPortTap, HearsTheUnitsTheDeviceGets) {
    auto* device = new ListenedDevice;
    MidiPort port{std::unique_ptr<platform::midi::MidiDevice>(device)};
    RecordingTap tap;
    port.set_tap(&tap);
    ASSERT_TRUE(port.port_start());
    send_some(port);
    EXPECT_EQ(tap.units, device->units);
    // Must stop the test if nothing was heard, since front() on an empty vector is undefined.
    ASSERT_FALSE(tap.listened.empty());
    EXPECT_TRUE(tap.listened.front()) << "a connected device is listened to";
}

TEST(MidiPortTap, WithoutADeviceTheTapStillHearsAndNobodyListens) {
    MidiPort port;
    RecordingTap tap;
    port.set_tap(&tap);
    ASSERT_TRUE(port.port_start());
    send_some(port);
    // With no device to compare against, the units are written out by hand; running status applies
    // all the same.
    const std::vector<Bytes> want{{0x90, 60, 100}, {62, 90}, {0xF8}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xC1, 5}};
    EXPECT_EQ(tap.units, want);
    for (bool l : tap.listened) EXPECT_FALSE(l);
}

}  // namespace
}  // namespace shared::midi
