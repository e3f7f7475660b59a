// The engine over the real MidiPort and FM driver: the bytes on the wire
// (running status included) and the chip's register writes.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "support/engine_fixture.h"
#include "seq/engine/devices.h"

namespace seq::engine {
namespace {

using Bytes = std::vector<int>;

// A device that keeps what is written and hands in what the test gives it.
class WireDevice final : public platform::midi::MidiDevice {
public:
    WireDevice() : MidiDevice(platform::midi::MidiBackend::raw, "raw") {}
    Bytes wire;
    platform::midi::InputSink* sink = nullptr;

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        wire.insert(wire.end(), bytes, bytes + count);
        return true;
    }
    // play() needs this sink, which is set only between start_input and stop_input, so the port
    // must be started before a test plays bytes.
    bool start_input(platform::midi::InputSink& s) override {
        sink = &s;
        return true;
    }
    void stop_input() override { sink = nullptr; }
    bool has_input() const override { return true; }
    std::string describe() const override { return "raw test"; }
    void play(std::initializer_list<int> bytes) {
        for (int b : bytes) sink->on_midi_byte(static_cast<std::uint8_t>(b));
    }
};

// Counts the writes without keeping their values; the voices' states are read from the driver
// instead.
class RegisterLog final : public platform::audio::OplChip {
public:
    int writes = 0;
    void write(std::uint8_t, std::uint8_t) override { ++writes; }
};

class OnDevices : public ::testing::Test {
protected:
    std::unique_ptr<song::Song> owner = testing::make_song();
    song::Song& song = *owner;
    // The port below takes ownership, and this pointer stays for the test to look at the bytes.
    // Members are built in declaration order, so the device must come before the port, and the
    // chip before the driver.
    WireDevice* wire = new WireDevice;
    shared::midi::MidiPort port{std::unique_ptr<platform::midi::MidiDevice>(wire)};
    RegisterLog chip;
    shared::fm::FmDriver fm{chip};
    DeviceOutput out{port, &fm, nullptr};
    PortInput input{port, song.state};
    testing::FakeClock clock;
    Realtime rt{song, out, clock, input};

    void SetUp() override {
        // Set before the port starts, so that input is stamped with the song's position from the
        // first byte on.
        port.set_stamp_source([this] {
            auto p = song.state.transport();
            return shared::midi::Stamp{p.beat, static_cast<std::uint8_t>(p.tick)};
        });
        ASSERT_TRUE(port.port_start());
        fm.fm_init(true, 4);
    }
};

TEST_F(OnDevices, ThruOnTheWireKeepsRunningStatusAndSyncBreaksIt) {
    testing::fill_track(song, 0, 1, {}, 3);
    rt.set_record_track(0);
    rt.idle.begin();
    wire->play({0x90, 60, 100, 62, 90, 0xFE, 0x80, 60, 0});  // active sensing never arrives
    rt.idle.step();
    rt.idle.end();  // no task: the sync byte goes straight out
    rt.settings.synchro = 1;
    rt.send_sync(MIDI_START);
    rt.post_message(0, 0x82, 62, 0);
    // Shown channel 3 is 2 on the wire, hence 0x92. The second note-on shares that status byte,
    // but after 0xFA the status 0x82 has to be sent again although it equals the last one.
    EXPECT_EQ(wire->wire, (Bytes{0x92, 60, 100, 62, 90, 0x82, 60, 0, 0xFA, 0x82, 62, 0}));
}

TEST_F(OnDevices, FmTracksReachTheChip) {
    // Shown channel 17 is the first FM channel.
    testing::fill_track(song, 0, 2, {{0, 0, 0x90, 60, 100}, {1, 0, 0x80, 60, 0}}, 17);
    int before = chip.writes;
    song.build_playlist(0);
    // The test moves the transport by hand: the first step runs one tick before beat 0, the second
    // on the note-on at 0:0.
    song.state.set_transport(-1, 191);
    rt.playback.begin();
    rt.playback.step();
    song.state.set_transport(0, 0);
    rt.playback.step();
    EXPECT_GT(chip.writes, before);
    int sounding = 0;
    for (int v = 0; v < shared::fm::FM_VOICES; ++v)
        sounding += fm.voice(v).state == shared::fm::FmVoiceState::sounding && fm.voice(v).key == 60;
    EXPECT_EQ(sounding, 1);
    EXPECT_TRUE(wire->wire.empty()) << "nothing of an FM track goes to MIDI";
    // The note-off at beat 1 is never reached, so it is this call that must free the voice.
    rt.playback.silence_track(0);
    for (int v = 0; v < shared::fm::FM_VOICES; ++v)
        EXPECT_EQ(fm.voice(v).state, shared::fm::FmVoiceState::free) << "voice " << v;
}

}  // namespace
}  // namespace seq::engine
