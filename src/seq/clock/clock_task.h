#pragma once
// What runs on the timer thread: the timer task and the tick routine's hooks.
//
// The timer task is the playback engine during a pass and the idle task
// otherwise. The clock owns its schedule: begin() runs at task start on the
// starting (foreground) thread, before the timer sees the task; step() runs
// once per timer wake-up, after that wake-up's ticks; when a stop has been
// requested the next wake-up calls end() instead of step(), and the task is
// gone. A step never waits and never allocates.
//
// ClockHooks are what the tick routine calls at fixed points of the beat. All
// have harmless defaults; the bring-up wires them to the engine, the
// metronome, the busy indicator and, in simulation, the MIDI port. They run on
// the timer thread inside the tick routine, before the task's step.

#include <cstdint>

namespace seq::clock {

class TimerTask {
public:
    virtual ~TimerTask() = default;
    // Task start, on the thread that starts it (the code before the first yield).
    virtual void begin() {}
    // One resume: the work of this tick.
    virtual void step() = 0;
    // Between two ticks, when input arrived (or the timer was woken): take
    // what arrived (thru, the take) without the tick's other work. Same thread
    // as step(), so it may touch what step() touches.
    virtual void input_step() {}
    // The stop request was seen: the code after the task's loop.
    virtual void end() {}
    // Asked after each step: true when the task has nothing to do until
    // somebody wakes the timer (input stored, a request posted), so the idle
    // clock may sleep across several ticks. The default: never quiet.
    virtual bool quiet() const { return false; }
};

class ClockHooks {
public:
    virtual ~ClockHooks() = default;

    // Idle and disk modes: the 18.2 Hz services of the old timer chain (every
    // 20th idle tick, every disk tick). The busy indicator steps with it.
    virtual void legacy_tick() {}
    virtual void busy_step() {}

    // Play mode, in this order within a tick:
    // tick 0 of a new beat (the recording's punch muting);
    virtual void beat_reached(std::int32_t beat) { (void)beat; }
    // tick 1: the metronome click (speaker on, or a MIDI click request) and the
    // blink request; tick 4: speaker off; tick 48: blink off;
    virtual void metronome_click(std::int32_t beat) { (void)beat; }
    virtual void blink_on() {}
    virtual void speaker_off() {}
    virtual void blink_off() {}
    // every play tick, after the position moved (the stamp of injected events).
    virtual void play_tick(std::int32_t beat, int tick) { (void)beat; (void)tick; }

    // Simulation (no card): simulated notes each play tick, the simulated sysex
    // stream each idle or disk tick; disk mode stops the stream.
    virtual void simulate_play(std::int32_t beat, int tick) { (void)beat; (void)tick; }
    virtual void simulate_idle() {}
    virtual void stop_simulated_sysex() {}
    // True while simulate_idle() still has bytes to make up: each idle tick
    // then needs its own wake-up, as the stream comes a tick at a time.
    virtual bool simulation_running() { return false; }

    // Leaving play mode (foreground, before the engine stops): the preview
    // note request and the sounding flags are cleared.
    virtual void leaving_play() {}
};

}  // namespace seq::clock
