#pragma once
// Realtime: the engine as one object — the two timer tasks, the metronome, the
// live input, the shared tables and requests — and the foreground's services
// on it (initial settings, chase, panic, sync, local control, previews).
//
// The bring-up makes one Realtime beside the Song, hands `playback` and `idle`
// to the clock as its tasks and wires EngineHooks into the clock's hooks. Every
// foreground service here obeys the Requests rule: while a task runs, what it
// sends goes through that task; with none running it is sent at once.

#include <cstddef>
#include <cstdint>

#include "seq/engine/idle_task.h"
#include "seq/engine/live_input.h"
#include "seq/engine/metronome.h"
#include "seq/engine/note_state.h"
#include "seq/engine/output.h"
#include "seq/engine/playback.h"
#include "seq/engine/record_session.h"
#include "seq/engine/requests.h"
#include "seq/engine/settings.h"
#include "seq/song/song.h"

namespace seq::engine {

// The initial values a track settings dialog sets (apply_initial_setting).
enum class InitialKind { patch, volume, balance, bank };

// Units of 10 us between the messages of a panic.
inline constexpr std::uint32_t PANIC_PAUSE = 300;

class Realtime {
public:
    Realtime(song::Song& song, EngineOutput& out, EngineClock& clock, InputSource& input);
    Realtime(const Realtime&) = delete;
    Realtime& operator=(const Realtime&) = delete;

    RealtimeSettings settings;
    Requests requests;
    TrackNotes notes;
    LiveInput live;
    Playback playback;
    IdleTask idle;
    Metronome metronome;
    Recorder recorder;  // the take of a recording pass, plugged into playback

    Serving serving() const { return requests.serving.load(std::memory_order_acquire); }
    bool pass_running() const { return serving() == Serving::engine; }

    // --- one message: what every service below sends through ---------------
    // Sends one message through the running task and returns when it has gone
    // out (flags: POST_RECORD, POST_FM, POST_RAW; POST_SEND is implied).
    void post_message(std::uint8_t flags, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // An FM driver operation, serialised the same way.
    void post_fm_op(FmOp op, int channel = 0);

    // --- requests the engine serves during a pass ---------------------------
    // Hands a new tempo to the engine and waits until it has taken it (or the
    // pass has ended). Outside a pass it only becomes the current tempo.
    void hand_tempo(int tempo);
    // The engine silences the slot at its next tick (no wait).
    void request_silence(int slot);
    // The slot's playback settings (port, flags, delay, transpositions, filters)
    // become its PlayList entry's, the entry's muted bit kept; with `silence`,
    // what it left sounding is released first. Waits until the engine has taken
    // it. Nothing outside a pass.
    void update_entry(int slot, bool silence) { post_entry(slot, silence, -1); }
    // The same, with the entry's muted bit set (1) or cleared (0), the slot's
    // own left alone: a solo mutes entries whose slots are not; -1 keeps it.
    void post_entry(int slot, bool silence, int muted);
    // Mute or unmute a track: the slot, and during a pass its entry (silenced).
    void set_track_muted(int slot, bool muted);

    // --- live input --------------------------------------------------------
    // The slot's port, channel and transpositions become the record track's.
    void set_record_track(int slot);
    // Releases what live input left sounding on the slot's instrument.
    void release_thru_notes(int slot);

    // --- initial settings, chase, panic --------------------------------------
    void send_initial_settings(int slot);
    void send_all_initial_settings();
    void apply_initial_setting(InitialKind kind, int value, int slot, bool send);
    void chase(int beat);
    void panic(int current_track);

    // --- synchronisation and local control -----------------------------------
    // START/CONTINUE with SYNCHRO 1 or 2, STOP with 2; true when it was sent.
    bool send_sync(std::uint8_t byte);
    // The START (or CONTINUE) a pass waits for with SYNCHRO 3 or 4; the STOP
    // that ends it with 4. Both take (clear) the remembered byte when true.
    bool take_external_start();
    bool take_external_stop();
    // Flips the state; returns true when it sent "on" (127), false for "off".
    bool toggle_local_control();
    // LOCALCTRL start-up mode: 1 toggles once, 2 twice. Returns the state the
    // last toggle sent (the message to show), or false for mode 0.
    bool local_control_at_start(int mode);

    // --- previews and capture -----------------------------------------------
    // Sounds a note for `duration` idle ticks (Note view). False when no idle
    // task runs to time it.
    bool echo_note(int port, int channel, int key, int velocity, int release_velocity,
                   std::uint32_t duration);
    // Arms (destination non-null) or disarms the sysex capture.
    void arm_sysex_capture(std::uint8_t* destination, std::size_t limit);

private:
    // Sleeps until done() holds or no task serves any more; returns done().
    template <class Done>
    bool await(Done done) {
        auto over = [&] { return done() || serving() == Serving::none; };
        if (clock_.wait_for(over)) return done();
        return requests.await(done);
    }
    void send_initial(const song::TrackHeader& h);
    void chase_port(int port, int channel, int beat);

    song::Song& song_;
    EngineOutput& out_;
    EngineClock& clock_;
};

// The first beat of a pass: a recording pass starts `record_countdown` beats
// early, a play pass from beat 0 `play_countdown` beats early (the beat may
// become negative).
std::int32_t countdown_start_beat(std::int32_t beat, bool recording, int record_countdown,
                                  int play_countdown);

}  // namespace seq::engine
