#pragma once
// A MIDI device: where the card's MidiPort sends its bytes and gets its input.
//
// The port above speaks bytes, as the old UART did: channel messages (with the
// running status the port chose), sysex dumps whole or in parts, real-time bytes.
// A device carries those bytes to the outside world and hands every byte that
// comes in back to the port, in order. Backends (chosen by a spec string, the
// value of KOLMMIDI):
//
//   alsa             ALSA sequencer client "KOLM", one input and one output port
//   alsa:CLIENT:PORT the same, also connected both ways to that port (name or number)
//   jack             JACK client "KOLM" with ports "midi_in" and "midi_out"
//   raw:PATH         a byte stream (/dev/snd/midiC1D0, a pseudo-terminal, a FIFO);
//                    the exact wire bytes; a FIFO is output only
//   log:PATH         no input; one line per write: "MICROSECONDS BEAT:TICK HEX HEX..."
//   none             drops output, never delivers input
//
// ALSA and JACK carry messages, not bytes: those devices parse the stream they
// are given (running status expanded, sysex kept whole) and turn incoming
// messages back into full bytes (no running status) for the port.
//
// Threads: write() is called by the timer thread and, for sysex dumps, by the
// foreground; start_input()/stop_input() by the foreground only; the sink is
// called by the device's own reader thread (or JACK's process thread).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/env/environment.h"

namespace platform::midi {

// Receives the bytes a device reads from the wire.
class InputSink {
public:
    virtual ~InputSink() = default;

    // The device calls this once per received byte, in arrival order, from its
    // reader thread (for JACK: the real-time process thread). Active sensing and
    // every other byte are passed on unfiltered. Our responsibility (the sink's):
    // return quickly, never block, never allocate (stamp and store in a ring).
    virtual void on_midi_byte(std::uint8_t byte) = 0;
};

enum class MidiBackend { alsa, jack, raw, log, none };

// Where the log device gets the song position of a line: (beat, tick).
using PositionSource = std::function<std::pair<int, int>()>;

class MidiDevice {
public:
    virtual ~MidiDevice() = default;
    MidiDevice(const MidiDevice&) = delete;
    MidiDevice& operator=(const MidiDevice&) = delete;

    // Sends one unit: a channel message, a real-time byte, a whole sysex dump or
    // a part of one. Callers: the timer thread (messages) and the foreground
    // (dumps). What the device owes:
    //  - the bytes go out exactly as given, in order; a unit is never interleaved
    //    with another writer's bytes (writers are serialised inside);
    //  - it never blocks without bound: when the device takes no byte for 20 ms
    //    (a FIFO or a pty nobody drains, a dead server) the write fails, the
    //    sticky failure flag is set and every later write returns false at once,
    //    without waiting, until start_input() clears it;
    //  - returns true when the whole unit was handed on. A unit that failed may
    //    have gone out in part, so the caller forgets its running status.
    virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;

    // Starts delivering input to `sink` (foreground, port start). A device
    // without input (log, none, a FIFO) succeeds and delivers nothing. Calling it
    // again (the port's restart after an input overflow) first stops the old
    // delivery; ALSA subscriptions and JACK connections are kept. Also clears a
    // write failure, so a restart of the port retries a device that was stuck.
    // Returns false (and sets the failure text) when input cannot be started.
    virtual bool start_input(InputSink& sink) = 0;

    // Stops input (foreground, port stop). When it returns, the sink is no longer
    // called. Harmless when input was never started.
    virtual void stop_input() = 0;

    // True when the device can deliver input at all.
    virtual bool has_input() const = 0;

    // True when something listens to what we send: a subscriber of the ALSA
    // output port, a connection of the JACK one; a raw or log device always
    // has its cable or file, the none device never. Callers: the timer thread
    // and the foreground, at most a few times a second (a system call).
    virtual bool output_connected() const { return true; }

    // The log device asks `source` for the position of each line; the others
    // ignore it. Set once at start-up, before the first write.
    virtual void set_position_source(PositionSource source) { (void)source; }

    MidiBackend backend() const { return backend_; }
    // Short name for messages: "alsa", "jack", "raw", "log", "none".
    const std::string& name() const { return name_; }
    // What is open, for messages and the Info view: "raw /dev/snd/midiC1D0",
    // "alsa KOLM 128:0 in, 128:1 out, connected to 20:0", "jack KOLM:midi_in KOLM:midi_out".
    virtual std::string describe() const = 0;

    // The sticky failure: set by the first failed write (or a lost server),
    // cleared by start_input().
    bool failed() const;
    // The failure's text the first time it is asked for after it happened, so a
    // caller reports it once; empty otherwise.
    std::string take_failure();

protected:
    MidiDevice(MidiBackend backend, std::string name);
    // Sets the sticky flag; the first text since the last clear is kept.
    void set_failure(const std::string& text);
    void clear_failure();

private:
    std::atomic<bool> failed_{false};
    mutable std::mutex failure_mutex_;
    std::string failure_text_;
    bool failure_reported_ = false;
    MidiBackend backend_;
    std::string name_;
};

// Opens the device a KOLMMIDI spec names. Relative paths are made absolute here.
// On failure: null, with `error` saying what could not be opened and why.
std::unique_ptr<MidiDevice> open_midi_device(const std::string& spec, std::string& error);

// The device named when KOLMMIDI is unset or empty: "alsa" where the ALSA sequencer
// opens, else "jack" where a JACK server runs, else "none".
std::string default_midi_spec();

// The environment's KOLMMIDI if set and not empty, else default_midi_spec().
std::string midi_spec_from_environment(const platform::env::Environment& env);

}  // namespace platform::midi
