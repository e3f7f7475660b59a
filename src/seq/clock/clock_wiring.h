#pragma once
// Wiring the clock to the MIDI port: where the port reads the song position for
// its stamps, and the tick-routine hooks that feed the port's simulated input
// when no card is present (the clock calls them only then).

#include "seq/clock/clock_task.h"
#include "shared/midi/midi_port.h"

namespace seq::song {
struct SongState;
}

namespace seq::clock {

// The transport position, read as one atomic word per stamp.
shared::midi::StampSource song_stamp_source(const song::SongState& state);

// Feeds the port's simulation; every other hook goes on to `next` (may be null).
class SimulationHooks final : public ClockHooks {
public:
    explicit SimulationHooks(shared::midi::MidiPort& port, ClockHooks* next = nullptr) : port_(port), next_(next) {}

    void simulate_play(std::int32_t beat, int tick) override {
        port_.simulate_play_tick({beat, static_cast<std::uint8_t>(tick)});
    }
    void simulate_idle() override { port_.simulate_idle_tick(); }
    void stop_simulated_sysex() override { port_.stop_simulated_sysex(); }
    bool simulation_running() override { return port_.simulated_sysex_running(); }

    void legacy_tick() override { if (next_) next_->legacy_tick(); }
    void busy_step() override { if (next_) next_->busy_step(); }
    void beat_reached(std::int32_t beat) override { if (next_) next_->beat_reached(beat); }
    void metronome_click(std::int32_t beat) override { if (next_) next_->metronome_click(beat); }
    void blink_on() override { if (next_) next_->blink_on(); }
    void speaker_off() override { if (next_) next_->speaker_off(); }
    void blink_off() override { if (next_) next_->blink_off(); }
    void play_tick(std::int32_t beat, int tick) override { if (next_) next_->play_tick(beat, tick); }
    void leaving_play() override { if (next_) next_->leaving_play(); }

private:
    shared::midi::MidiPort& port_;
    ClockHooks* next_;
};

}  // namespace seq::clock
