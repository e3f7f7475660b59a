/*
 * Two entry points, take_in_pass during a pass and take_idle otherwise, both feed a byte to parse
 * and act when it completes a channel message. They update the learn latches and hand the message
 * to echo, which transposes it and sends it on. echo notes in thru_ what it switched on at the
 * MIDI port, and release_thru later undoes it from there. Once the zap note raises zap_, bytes are
 * still parsed but nothing more is echoed until the foreground lowers the flag. The record track
 * crosses threads as one packed word, so no message sees half of an old track and half of a new
 * one.
 */
#include "seq/engine/live_input.h"

namespace seq::engine {

namespace {

// Signed fields go through uint8_t before widening, because sign extension would flood the bits
// above them: a slot of -1 must give 0xFF in the low byte, not 64 set bits that swamp the other
// fields.
std::uint64_t pack(const RecordTrack& t) {
    return static_cast<std::uint64_t>(static_cast<std::uint8_t>(t.slot)) |
           static_cast<std::uint64_t>(t.port) << 8 |
           static_cast<std::uint64_t>(t.track_flags) << 16 |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(t.velocity_transpose)) << 24 |
           static_cast<std::uint64_t>(static_cast<std::uint8_t>(t.key_transpose)) << 32 |
           std::uint64_t{1} << 40;  // set at all: a word of 0 is "no track yet"
}

RecordTrack unpack(std::uint64_t w) {
    RecordTrack t;
    // The casts back to int8_t restore the sign, so 0xFF is slot -1 again. Bit 40 is dropped.
    t.slot = static_cast<std::int8_t>(w & 0xFF);
    t.port = static_cast<std::uint8_t>((w >> 8) & 0xFF);
    t.track_flags = static_cast<std::uint8_t>((w >> 16) & 0xFF);
    t.velocity_transpose = static_cast<std::int8_t>((w >> 24) & 0xFF);
    t.key_transpose = static_cast<std::int8_t>((w >> 32) & 0xFF);
    return t;
}

bool is_note_on(const LiveMessage& m) { return (m.status & 0xF0) == 0x90; }

}  // namespace

// --- PlayedNotes ----------------------------------------------------------

bool PlayedNotes::push(Note n) {
    int w = write_.load(std::memory_order_relaxed);
    int next = (w + 1) % SIZE;
    // Equal indices mean empty, so one cell stays free and the ring holds at most 99 unread notes.
    if (next == read_.load(std::memory_order_acquire)) return false;  // full: drop the newest
    ring_[static_cast<std::size_t>(w)] = n;
    // Stored after the note itself, with release, so a reader that sees the new index also sees
    // the note.
    write_.store(next, std::memory_order_release);
    return true;
}

bool PlayedNotes::pop(Note& n) {
    int r = read_.load(std::memory_order_relaxed);
    if (r == write_.load(std::memory_order_acquire)) return false;
    n = ring_[static_cast<std::size_t>(r)];
    read_.store((r + 1) % SIZE, std::memory_order_release);
    return true;
}

// Moves the read index, so it belongs to the reader's side. A note pushed after write_ is loaded
// stays unread.
void PlayedNotes::drain() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

// --- LiveInput --------------------------------------------------------------

void LiveInput::set_record_track(const RecordTrack& track) {
    record_track_.store(pack(track), std::memory_order_release);
}

RecordTrack LiveInput::record_track() const {
    std::uint64_t w = record_track_.load(std::memory_order_acquire);
    if (w == 0) return RecordTrack{};  // never set
    return unpack(w);
}

bool LiveInput::parse(const InputEntry& e, LiveMessage& msg) {
    note_activity();  // every byte handled shows on the MIDI flash
    std::uint8_t b = e.byte;
    // Leaves count_ and first_ alone too, so a clock between the two data bytes of a note does not
    // break the note.
    if (b >= 0xF8) {  // real time: running status stays
        if (b == MIDI_START || b == MIDI_CONTINUE || b == MIDI_STOP) sync_.store(b, std::memory_order_release);
        return false;
    }
    if (b >= 0xF0) {  // system common and sysex end a running status
        running_ = 0;
        count_ = 0;
        return false;
    }
    if (b & 0x80) {
        running_ = b;
        count_ = 0;
        return false;
    }
    // A data byte without a status has no meaning here; this also drops the body of a sysex, since
    // 0xF0 cleared running_.
    if (running_ == 0) return false;
    msg.beat = e.beat;
    msg.tick = e.tick;
    if (data_length(running_) == 1) {
        msg.status = running_;
        msg.data1 = b;
        msg.data2 = 0xFF;
        return true;
    }
    if (count_ == 0) {
        first_ = b;
        count_ = 1;
        return false;
    }
    count_ = 0;
    msg.status = running_;
    msg.data1 = first_;
    msg.data2 = b;
    // The bytes 90 3C 40 3C 00 give a note-on for key 60 and, under the running status, a note-off
    // (0x80) for it. running_ itself stays 0x90 for the next pair.
    if (is_note_on(msg) && b == 0) msg.status = static_cast<std::uint8_t>(0x80 | (running_ & 0x0F));
    return true;
}

bool LiveInput::echo(const LiveMessage& msg, const RecordTrack& t) {
    bool send = t.fm() || settings_.thru_on();
    if (!send) return false;
    int channel = t.fixed() ? t.channel() : (msg.status & 0x0F);
    std::uint8_t cls = msg.status & 0xF0;
    std::uint8_t status = static_cast<std::uint8_t>(cls | channel);
    int d1 = msg.data1;
    int d2 = msg.data2;
    KeyState& k = thru_.keys[msg.data1 & 0x7F];
    if (cls == 0x90) {
        // key_on stores the transposition under the key as played. If key 60 goes out as 72 and
        // the transposition then drops from 12 to 0, key_off still sends 72.
        d1 = t.fm() ? clamp7(d1 + t.key_transpose) : key_on(k, d1, t.key_transpose, channel);
        // The floor is 1 because a note-on with velocity 0 would act as a note-off: 10 with a
        // transposition of -20 is sent as 1.
        d2 = clamp1(d2 + t.velocity_transpose);
    } else if (cls == 0x80) {
        d1 = t.fm() ? clamp7(d1 + t.key_transpose) : key_off(k, d1, t.key_transpose, channel);
        d2 = clamp7(d2 + t.velocity_transpose);
    } else if (cls == 0xB0 && d1 == CC_SUSTAIN && !t.fm()) {
        thru_.pedal[static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(d2);
    }
    if (t.fm())
        out_.fm_message(status, static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2), true);
    else
        out_.midi_message(status, static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2));
    note_activity();
    return true;
}

LiveInput::Cost LiveInput::take_in_pass(const InputEntry& e, TakeRecorder* recorder) {
    LiveMessage msg;
    if (!parse(e, msg)) return Cost::none;
    RecordTrack t = record_track();
    std::uint8_t cls = msg.status & 0xF0;
    if (cls == 0x90 && msg.data1 == settings_.zap_note()) zap_.store(true, std::memory_order_release);
    if (zap_.load(std::memory_order_relaxed)) return Cost::none;  // neither echoed nor recorded
    if (cls == 0xB0 && msg.data1 == CC_VOLUME) volume_latch_ = msg.data2;
    if (cls == 0xB0 && msg.data1 == CC_BALANCE) balance_latch_ = msg.data2;
    bool sent = echo(msg, t);
    if (sent && cls == 0xC0) program_latch_ = msg.data1;
    if (recorder && recorder->recording()) {
        std::uint8_t status = msg.status;
        // One-byte messages keep the channel they came on; playback applies the
        // track's anyway.
        if (msg.data2 != 0xFF && t.fixed()) status = static_cast<std::uint8_t>(cls | t.channel());
        // echo changed its own copies, so the take receives key and velocity as played, without
        // the track's transpositions.
        recorder->record_input(msg.beat, msg.tick, status, msg.data1, msg.data2);
    }
    return sent ? Cost::message : Cost::none;
}

LiveInput::Cost LiveInput::take_idle(const InputEntry& e) {
    std::uint8_t b = e.byte;
    Cost cost = Cost::none;
    if (b == SYSEX_BEGIN) capture_.state.store(SysexCapture::inside, std::memory_order_release);
    // Real-time bytes may arrive inside a dump (clock, start, stop): they are
    // handled below but never become part of the captured message.
    if (b < 0xF8 && capture_.state.load(std::memory_order_relaxed) != SysexCapture::off) {
        std::uint8_t* dest = capture_.destination.load(std::memory_order_acquire);
        if (dest) {
            std::size_t n = capture_.count.load(std::memory_order_relaxed);
            if (n < capture_.limit.load(std::memory_order_relaxed)) {
                dest[n] = b;
                // Raised after the byte is written, so a poller that acquires the count can read
                // that many bytes. Bytes beyond the limit are dropped.
                capture_.count.store(n + 1, std::memory_order_release);
            }
            cost = Cost::sysex_byte;
        }
        if (b == SYSEX_END) {
            capture_.state.store(SysexCapture::off, std::memory_order_release);
            capture_.messages.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    LiveMessage msg;
    if (!parse(e, msg)) return cost;
    RecordTrack t = record_track();
    std::uint8_t cls = msg.status & 0xF0;
    if (cls == 0xC0) program_latch_ = msg.data1;
    if (cls == 0xB0 && msg.data1 == CC_VOLUME) volume_latch_ = msg.data2;
    if (cls == 0xB0 && msg.data1 == CC_BALANCE) balance_latch_ = msg.data2;
    if (cls == 0x90) {
        if (msg.data1 == settings_.zap_note()) zap_.store(true, std::memory_order_release);
        // Finds the key that echo would send but leaves the table unchanged: the real key_on
        // belongs to echo, which may send nothing when thru is off.
        int key = t.fm() ? clamp7(msg.data1 + t.key_transpose)
                         : key_on_preview(thru_.keys[msg.data1 & 0x7F], msg.data1, t.key_transpose);
        played_.push({static_cast<std::uint8_t>(key),
                      static_cast<std::uint8_t>(clamp1(msg.data2 + t.velocity_transpose))});
    }
    if (zap_.load(std::memory_order_relaxed)) return cost;
    return echo(msg, t) ? Cost::message : cost;
}

void LiveInput::release_thru(int port, int channel) {
    if (port == 1) {
        if (channel == RHYTHM_CHANNEL && out_.fm_rhythm_mode())
            out_.fm_drums_off();
        else
            out_.fm_release_live();
    } else {
        for (int key = 0; key < MIDI_KEYS; ++key) {
            KeyState& k = thru_.keys[static_cast<std::size_t>(key)];
            // Each note-off repeats the sum made at note-on. Key 60 with captured 12 and mask
            // 0x0005 gives key 72 off on channels 0 and 2; a zero mask ends the loop at once.
            for (int c = 0; c < MIDI_CHANNELS && k.channels; ++c)
                if (k.channels & (1u << c))
                    out_.midi_message(static_cast<std::uint8_t>(0x80 | c),
                                      static_cast<std::uint8_t>(clamp7(key + k.captured)), SILENCE_VELOCITY);
        }
        for (int c = 0; c < MIDI_CHANNELS; ++c)
            if (thru_.pedal[static_cast<std::size_t>(c)])
                out_.midi_message(static_cast<std::uint8_t>(0xB0 | c), CC_SUSTAIN, 0);
    }
    thru_.clear();
}

}  // namespace seq::engine
