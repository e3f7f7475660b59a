#pragma once
// The engine's seams over the real things: the MidiPort, the FM driver, the
// speaker and the clock. The bring-up makes one of each and hands them to
// Realtime; tests use their own fakes of the seams instead.

#include "seq/engine/output.h"
#include "seq/clock/clock_control.h"
#include "seq/song/song_state.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/midi_port.h"

namespace platform::audio {
class Speaker;
}

namespace seq::engine {

// MIDI to the port, FM to the driver (null: FM messages are dropped), the
// metronome to the speaker (null: a beep of the terminal is the caller's).
class DeviceOutput final : public EngineOutput {
public:
    DeviceOutput(shared::midi::MidiPort& port, shared::fm::FmDriver* fm, platform::audio::Speaker* speaker)
        : port_(port), fm_(fm), speaker_(speaker) {}

    void midi_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void midi_byte(std::uint8_t byte) override;
    void fm_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool live) override;
    void fm_all_notes_off_channel(int channel) override;
    void fm_release_live() override;
    void fm_all_off() override;
    void fm_drums_off() override;
    bool fm_rhythm_mode() const override;
    void fm_reload_program(int channel) override;
    void fm_reload_drums() override;
    void speaker_on(std::uint16_t divisor) override;
    void speaker_off() override;

private:
    shared::midi::MidiPort& port_;
    shared::fm::FmDriver* fm_;
    platform::audio::Speaker* speaker_;
};

// The port's input ring; stamps are widened back to the song's 32-bit beat
// (the ring keeps 16 bits) around the current position.
class PortInput final : public InputSource {
public:
    PortInput(shared::midi::MidiPort& port, const song::SongState& state) : port_(port), state_(state) {}
    bool take(InputEntry& entry) override;
    bool overflowed() const override { return port_.overflowed(); }
    bool pending() const override { return port_.input_pending(); }
    void clear_pending() override { port_.clear_input_pending(); }

private:
    shared::midi::MidiPort& port_;
    const song::SongState& state_;
};

class ClockServices final : public EngineClock {
public:
    explicit ClockServices(clock::Clock& clock) : clock_(clock) {}
    void set_tempo(int tempo) override { clock_.set_tempo(tempo); }
    std::uint32_t elapsed() const override { return clock_.elapsed(); }
    void release_hold() override { clock_.release_hold(); }
    void wait_units(std::uint32_t units) override { clock_.wait_units(units); }
    void wake() override { clock_.wake_timer(); }
    bool wait_for(const std::function<bool()>& done) override {
        if (clock_.mode() == clock::ClockMode::stopped) return false;
        clock_.wait_for_timer(done);
        return true;
    }

private:
    clock::Clock& clock_;
};

}  // namespace seq::engine
