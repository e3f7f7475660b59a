#pragma once
// EngineHooks: the clock's tick-routine hooks that belong to the engine (the
// metronome, the blink, the recording's punch and stamp, leaving play mode);
// every other hook is passed on to `next` (the frame's: busy indicator, simulation).

#include "seq/engine/realtime.h"
#include "seq/clock/clock_task.h"

namespace seq::engine {

class EngineHooks final : public clock::ClockHooks {
public:
    explicit EngineHooks(Realtime& rt, clock::ClockHooks* next = nullptr) : rt_(rt), next_(next) {}

    void metronome_click(std::int32_t beat) override { rt_.metronome.click(beat); }
    void blink_on() override { rt_.metronome.blink_on(); }
    void speaker_off() override { rt_.metronome.speaker_off(); }
    void blink_off() override { rt_.metronome.blink_off(); }
    void leaving_play() override {
        rt_.idle.clear_preview();
        if (next_) next_->leaving_play();
    }

    void legacy_tick() override { if (next_) next_->legacy_tick(); }
    void busy_step() override { if (next_) next_->busy_step(); }
    // The punch's muting at the record window's edges; the injected-event stamp.
    void beat_reached(std::int32_t beat) override {
        rt_.recorder.beat_reached(beat);
        if (next_) next_->beat_reached(beat);
    }
    void play_tick(std::int32_t beat, int tick) override {
        rt_.recorder.play_tick(beat, tick);
        if (next_) next_->play_tick(beat, tick);
    }
    void simulate_play(std::int32_t beat, int tick) override { if (next_) next_->simulate_play(beat, tick); }
    void simulate_idle() override { if (next_) next_->simulate_idle(); }
    void stop_simulated_sysex() override { if (next_) next_->stop_simulated_sysex(); }
    bool simulation_running() override { return next_ && next_->simulation_running(); }

private:
    Realtime& rt_;
    clock::ClockHooks* next_;
};

}  // namespace seq::engine
