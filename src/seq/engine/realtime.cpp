/*
 * Foreground actions reach the outputs and the engine's tables through one handshake: fill a
 * request block, raise its flag with release order, then sleep until the running task lowers it.
 * When no task serves, or the task ends first, a message or thru release is carried out here
 * instead, while a tempo, track entry or silence-all request is withdrawn because it only matters
 * during a pass. Panic, sync and local control build on post_message and so follow the same path.
 * Note previews and sysex capture use the idle task's own request blocks.
 */
#include "seq/engine/realtime.h"

#include "seq/clock/clock_rates.h"

namespace seq::engine {

Realtime::Realtime(song::Song& song, EngineOutput& out, EngineClock& clock, InputSource& input)
    : live(out, settings),
      playback(song, live, requests, settings, notes, out, clock, input),
      idle(live, requests, out, input),
      metronome(settings, out, playback),
      recorder(song),
      song_(song),
      out_(out),
      clock_(clock) {
    // The recorder is declared after playback, so it is attached here, once every member has been
    // constructed.
    playback.set_recorder(&recorder);
}

void Realtime::post_message(std::uint8_t flags, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // POST_SEND keeps the flags nonzero even for callers that pass 0, as panic does; a zero flag
    // byte means the request block is free.
    flags |= POST_SEND;
    auto free = [this] { return requests.message_flags.load(std::memory_order_acquire) == 0; };
    if (serving() == Serving::none || !await(free)) {
        deliver_message(out_, flags, status, data1, data2);
        return;
    }
    requests.message_status.store(status, std::memory_order_relaxed);
    requests.message_data1.store(data1, std::memory_order_relaxed);
    requests.message_data2.store(data2, std::memory_order_relaxed);
    // The flags go last, with release order, so a task that sees them nonzero also sees the three
    // bytes stored before.
    requests.message_flags.store(flags, std::memory_order_release);
    if (await(free)) return;
    // The task ended without taking it: nobody else will send it now.
    if (requests.message_flags.exchange(0, std::memory_order_acq_rel) != 0)
        deliver_message(out_, flags, status, data1, data2);
}

void Realtime::post_fm_op(FmOp op, int channel) {
    // The operation travels in the status byte and the channel in the first data byte, cut to
    // 0-15, so channel 17 would become 1.
    post_message(POST_FM_OP, static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(channel & 0x0F), 0);
}

void Realtime::hand_tempo(int tempo) {
    tempo = clock::clamp_tempo(tempo);
    song_.state.current_tempo.store(tempo, std::memory_order_relaxed);
    if (!pass_running()) return;
    requests.tempo.store(static_cast<std::uint8_t>(tempo), std::memory_order_release);
    // The wait also ends when the pass does: an unserved hand-over is moot then.
    if (!await([this] { return requests.tempo.load(std::memory_order_acquire) == 0; }))
        requests.tempo.store(0, std::memory_order_release);
}

void Realtime::request_silence(int slot) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    if (!pass_running()) return;
    requests.silence_slot.store(static_cast<std::int8_t>(slot), std::memory_order_release);
}

void Realtime::post_entry(int slot, bool silence, int muted) {
    if (slot < 0 || slot >= song::TRACK_COUNT || !pass_running()) return;
    auto idle_block = [this] { return !requests.entry_pending.load(std::memory_order_acquire); };
    // The block is plain data guarded by entry_pending, so it may be filled only once the previous
    // update has been taken.
    if (!await(idle_block)) return;
    const song::TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
    EntryUpdate& u = requests.entry;
    u.slot = static_cast<std::uint8_t>(slot);
    u.settings = song::playback_settings(h);
    u.silence = silence;
    u.muted = static_cast<std::int8_t>(muted);
    requests.entry_pending.store(true, std::memory_order_release);
    // An update that was not taken is withdrawn, so the block is free again and the old settings
    // do not stay pending.
    if (!await(idle_block)) requests.entry_pending.store(false, std::memory_order_release);
}

void Realtime::set_track_muted(int slot, bool muted) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    song::TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
    if (muted)
        h.track_flags |= song::TF_MUTED;
    else
        h.track_flags &= static_cast<std::uint8_t>(~song::TF_MUTED);
    // Muting also asks for the entry's sounding notes to be released; unmuting has nothing to
    // release.
    post_entry(slot, muted, muted ? 1 : 0);
}

void Realtime::set_record_track(int slot) {
    RecordTrack t;
    if (slot >= 0 && slot < song::TRACK_COUNT) {
        const song::TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
        t.slot = static_cast<std::int8_t>(slot);
        t.port = h.port;
        t.track_flags = h.track_flags;
        t.velocity_transpose = h.velocity_transpose;
        t.key_transpose = h.key_transpose;
    }
    // A slot out of range hands over a default RecordTrack, which replaces whatever track was set
    // before.
    live.set_record_track(t);
}

void Realtime::release_thru_notes(int slot) {
    // Port 0 and channel -1 stand when there is no such slot; -1 also serves a track without a
    // fixed channel.
    int port = 0, channel = -1;
    if (slot >= 0 && slot < song::TRACK_COUNT) {
        const song::TrackHeader& h = song_.slots[static_cast<std::size_t>(slot)];
        port = h.port;
        channel = h.has_fixed_channel() ? h.channel() : -1;
    }
    auto done = [this] { return !requests.thru_release_pending.load(std::memory_order_acquire); };
    if (serving() != Serving::none && await(done)) {
        requests.thru_release_port.store(static_cast<std::uint8_t>(port), std::memory_order_relaxed);
        requests.thru_release_channel.store(static_cast<std::int8_t>(channel), std::memory_order_relaxed);
        requests.thru_release_pending.store(true, std::memory_order_release);
        if (await(done)) return;
        // The exchange settles who does the work: false means the task took the request just
        // before it ended, so releasing here too would repeat it.
        if (!requests.thru_release_pending.exchange(false, std::memory_order_acq_rel)) return;
    }
    live.release_thru(port, channel);
}

void Realtime::panic(int current_track) {
    bool full = settings.panic.load(std::memory_order_relaxed) & shared::config::PANIC_FULL;
    if (full) {
        post_fm_op(FmOp::all_off);
    } else {
        release_thru_notes(current_track);
        if (pass_running()) {
            // The engine writes the note tables: it silences and clears them.
            auto done = [this] { return !requests.silence_all_pending.load(std::memory_order_acquire); };
            requests.silence_all_pending.store(true, std::memory_order_release);
            if (!await(done)) requests.silence_all_pending.store(false, std::memory_order_release);
        }
    }
    // Each message is followed by a pause of 300 units of 10 us, or 3 ms. A full panic sends four
    // per channel, about 12 ms, and the short one two, about 6 ms. Pitch bend data 0, 64 is the
    // centre: 64 x 128 = 8192.
    for (int c = 0; c < MIDI_CHANNELS; ++c) {
        auto cc = static_cast<std::uint8_t>(0xB0 | c);
        if (full) {
            post_message(0, cc, CC_ALL_NOTES_OFF, 0);
            clock_.wait_units(PANIC_PAUSE);
            post_message(0, cc, CC_SUSTAIN, 0);
            clock_.wait_units(PANIC_PAUSE);
        }
        post_message(0, cc, CC_MODULATION, 0);
        clock_.wait_units(PANIC_PAUSE);
        post_message(0, static_cast<std::uint8_t>(0xE0 | c), 0, 64);
        clock_.wait_units(PANIC_PAUSE);
    }
}

bool Realtime::send_sync(std::uint8_t byte) {
    std::uint8_t mode = settings.synchro.load(std::memory_order_relaxed);
    // STOP needs mode 2; every other byte is treated like START and goes out in mode 1 or 2.
    bool send = byte == MIDI_STOP ? mode == 2 : (mode == 1 || mode == 2);
    if (send) post_message(POST_RAW, byte, 0, 0);
    return send;
}

bool Realtime::take_external_start() {
    std::uint8_t b = live.sync_byte();
    // Any other byte stays remembered, so a STOP seen here is still there for take_external_stop.
    if (b != MIDI_START && b != MIDI_CONTINUE) return false;
    live.clear_sync_byte();
    return true;
}

bool Realtime::take_external_stop() {
    if (live.sync_byte() != MIDI_STOP) return false;
    live.clear_sync_byte();
    return true;
}

bool Realtime::toggle_local_control() {
    std::uint8_t state = settings.local_state.load(std::memory_order_relaxed);
    bool send_off = state & shared::config::LOCAL_NEXT_OFF;
    // The XOR flips only the next-off bit and leaves the channel bits, which the status byte below
    // is built from.
    settings.local_state.store(static_cast<std::uint8_t>(state ^ shared::config::LOCAL_NEXT_OFF),
                               std::memory_order_relaxed);
    auto status = static_cast<std::uint8_t>(0xB0 | (state & shared::config::LOCAL_CHANNEL_MASK));
    post_message(0, status, CC_LOCAL, send_off ? 0 : 127);
    return !send_off;
}

bool Realtime::local_control_at_start(int mode) {
    bool on = false;
    if (mode >= 1) on = toggle_local_control();
    // The second toggle undoes the first in the stored state. With the next-off bit set, mode 2
    // sends off, then on, and returns true; mode 1 sends only off and returns false.
    if (mode >= 2) on = toggle_local_control();
    return on;
}

bool Realtime::echo_note(int port, int channel, int key, int velocity, int release_velocity,
                         std::uint32_t duration) {
    if (serving() != Serving::idle) return false;
    PreviewRequest& p = idle.preview();
    // The fields belong to the idle task while requested is set, so a new preview is refused
    // rather than written over them.
    if (p.requested.load(std::memory_order_acquire)) return false;  // the last one not yet taken
    p.port = static_cast<std::uint8_t>(port == 1 ? 1 : 0);
    p.channel = static_cast<std::uint8_t>(channel & 0x0F);
    p.key = static_cast<std::uint8_t>(clamp7(key));
    p.velocity = static_cast<std::uint8_t>(clamp7(velocity));
    p.release_velocity = static_cast<std::uint8_t>(clamp7(release_velocity));
    p.duration = duration;
    p.requested.store(true, std::memory_order_release);
    clock_.wake();  // nobody waits for a preview: it must not wait for the idle sleep
    return true;
}

void Realtime::arm_sysex_capture(std::uint8_t* destination, std::size_t limit) {
    CaptureRequest& c = idle.capture_request();
    auto done = [&c] { return !c.pending.load(std::memory_order_acquire); };
    if (serving() == Serving::idle && await(done)) {
        c.destination = destination;
        c.limit = destination ? limit : 0;
        c.pending.store(true, std::memory_order_release);
        if (await(done)) return;
    }
    // Reached when the idle task is not serving or ended before taking the request; the same
    // fields are then filled and applied directly. A null destination forces the limit to 0.
    c.destination = destination;
    c.limit = destination ? limit : 0;
    idle.apply_capture();
}

// With a countdown of 4, recording at beat 2 starts at -2 and playing from beat 0 starts at -4,
// while playing from beat 5 starts at 5 with no countdown.
std::int32_t countdown_start_beat(std::int32_t beat, bool recording, int record_countdown,
                                  int play_countdown) {
    if (recording) return beat - record_countdown;
    if (beat == 0) return -play_countdown;
    return beat;
}

}  // namespace seq::engine
