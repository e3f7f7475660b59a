#pragma once
// What the engine drives and what it reads: the seams to devices and the clock.
//
// Every method here is called by the timer thread while a task runs, or by the
// foreground when no task runs (the Requests rule), never by both at once; an
// implementer needs no locking of its own for these calls.

#include <cstdint>
#include <functional>

namespace seq::engine {

// The instruments: the MIDI port, the FM driver and the speaker.
class EngineOutput {
public:
    virtual ~EngineOutput() = default;

    // One channel message on the MIDI port, running status applied by the port;
    // data2 0xFF = a two-byte message.
    virtual void midi_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // One raw byte (real-time and sync bytes); the port forgets its running status.
    virtual void midi_byte(std::uint8_t byte) = 0;

    // The FM driver's entry point for channels 17..32 (status nibble 0..15).
    // live: from live input or the foreground, so release_live can find it.
    virtual void fm_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool live) = 0;
    virtual void fm_all_notes_off_channel(int channel) = 0;
    virtual void fm_release_live() = 0;
    virtual void fm_all_off() = 0;
    virtual void fm_drums_off() = 0;
    virtual bool fm_rhythm_mode() const = 0;
    // Loads the channel's current program again (a volume taken back to "none").
    virtual void fm_reload_program(int channel) = 0;
    virtual void fm_reload_drums() = 0;

    // The metronome speaker: a square wave at 1193182 / divisor Hz.
    virtual void speaker_on(std::uint16_t divisor) = 0;
    virtual void speaker_off() = 0;
};

// The clock services the engine calls (the program frame provides them).
class EngineClock {
public:
    virtual ~EngineClock() = default;
    // Timer thread: the tick rate for a tempo (6..239, clamped again by the clock).
    virtual void set_tempo(int tempo) = 0;
    // The elapsed counter, 10 us units.
    virtual std::uint32_t elapsed() const = 0;
    // Timer thread: the engine has set itself up; ticks may advance.
    virtual void release_hold() = 0;
    // Foreground: sleep for n units of 10 us (panic's pauses between messages).
    virtual void wait_units(std::uint32_t units) = 0;
    // Foreground: sleep until `done` holds, re-checking after every timer
    // wake-up, and return true; false when the clock cannot wait (no timer
    // runs), so the caller waits by itself. A manual test clock drives its
    // ticks here, so requests work under it too.
    virtual bool wait_for(const std::function<bool()>& done) {
        (void)done;
        return false;
    }
    // Any thread: the running task looks at its requests now, not after the
    // idle clock's sleep across quiet ticks (a request nobody waits for).
    virtual void wake() {}
};

// One entry of the MIDI input ring: the byte and the position it arrived at.
struct InputEntry {
    std::uint8_t byte = 0;
    std::uint8_t tick = 0;
    std::int32_t beat = 0;
};

// The MidiPort's input ring as the tasks consume it (timer thread only).
class InputSource {
public:
    virtual ~InputSource() = default;
    // Takes the oldest entry; false when the ring is empty or has overflowed.
    virtual bool take(InputEntry& entry) = 0;
    virtual bool overflowed() const = 0;
    virtual bool pending() const = 0;
    virtual void clear_pending() = 0;
};

// Where a recording pass puts what it receives; the recording issue implements
// it over the take buffer. Timer thread only.
class TakeRecorder {
public:
    virtual ~TakeRecorder() = default;
    // The pass begins at (first_beat, 0), where the injected-event stamp starts.
    virtual void pass_started(int first_beat) = 0;
    // True while this pass records and the buffer has room.
    virtual bool recording() const = 0;
    // A complete message from the input, stamped where it arrived.
    virtual void record_input(int beat, int tick, std::uint8_t status, std::uint8_t data1,
                              std::uint8_t data2) = 0;
    // A foreground message or a tempo change, at the injected-event stamp.
    virtual void record_injected(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
};

}  // namespace seq::engine
