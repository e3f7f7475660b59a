/*
 * Plays the entries of the play list against the clock and serves input, clicks and foreground
 * requests in between, on the timer thread. begin() resets the state, the first step() only sets
 * the pass up, and each later step() runs rounds of input, click, requests and track visits.
 * Tracks take turns through current_: a visit handles one cell, and a track whose next event is
 * not due gives way to the next. An entry's play_index holds its slot number until the track
 * finishes, while a slot's play_index holds the position of its entry; active_ counts down as
 * tracks finish.
 */
#include "seq/engine/playback.h"

#include "seq/clock/clock_rates.h"

namespace seq::engine {

using song::EventCell;
using song::SongPosition;
using song::TrackHeader;

namespace {

std::uint8_t effective_filters(const TrackHeader& e) { return e.filters_on() ? e.filters : 0; }

// The filter bit of a channel message's kind (notes, poly aftertouch, control,
// program, channel aftertouch, bender), as in the beat summary.
std::uint8_t filter_bit(std::uint8_t status) { return song::summary_bit_of_status(status); }

}  // namespace

// The flags are tested in order: with POST_FM_OP the status is an FmOp code and d1 at most a
// channel, with POST_RAW the status is the only byte sent. Messages for the FM driver go out as
// live, so that fm_release_live can find them.
void deliver_message(EngineOutput& out, std::uint8_t flags, std::uint8_t status, std::uint8_t d1,
                     std::uint8_t d2) {
    if (flags & POST_FM_OP) {
        switch (static_cast<FmOp>(status)) {
        case FmOp::all_off: out.fm_all_off(); break;
        case FmOp::release_live: out.fm_release_live(); break;
        case FmOp::drums_off: out.fm_drums_off(); break;
        case FmOp::channel_off: out.fm_all_notes_off_channel(d1 & 0x0F); break;
        case FmOp::reload_program:  // the rhythm section's drums on channel 10, else the program
            if ((d1 & 0x0F) == RHYTHM_CHANNEL && out.fm_rhythm_mode())
                out.fm_reload_drums();
            else
                out.fm_reload_program(d1 & 0x0F);
            break;
        case FmOp::reload_drums: out.fm_reload_drums(); break;
        }
    } else if (flags & POST_RAW) {
        out.midi_byte(status);
    } else if (flags & POST_FM) {
        out.fm_message(status, d1, d2, true);
    } else {
        out.midi_message(status, d1, d2);
    }
}

// Non-zero flags mean the slot is full. They are read first and cleared last, so the data bytes
// stay valid until the message is delivered and recorded.
bool serve_posted_message(Requests& requests, EngineOutput& out, LiveInput& live, TakeRecorder* recorder) {
    const std::uint8_t flags = requests.message_flags.load(std::memory_order_acquire);
    if (!flags) return false;
    const std::uint8_t status = requests.message_status.load(std::memory_order_relaxed);
    const std::uint8_t d1 = requests.message_data1.load(std::memory_order_relaxed);
    const std::uint8_t d2 = requests.message_data2.load(std::memory_order_relaxed);
    deliver_message(out, flags, status, d1, d2);
    live.note_activity();
    // FM operations and raw bytes are no channel messages, so they never enter the take.
    if ((flags & POST_RECORD) && !(flags & (POST_FM_OP | POST_RAW)) && recorder && recorder->recording())
        recorder->record_injected(status, d1, d2);
    requests.message_flags.store(0, std::memory_order_release);
    return true;
}

bool serve_thru_release(Requests& requests, LiveInput& live) {
    if (!requests.thru_release_pending.load(std::memory_order_acquire)) return false;
    live.release_thru(requests.thru_release_port.load(std::memory_order_relaxed),
                      requests.thru_release_channel.load(std::memory_order_relaxed));
    requests.thru_release_pending.store(false, std::memory_order_release);
    return true;
}

Playback::Playback(song::Song& song, LiveInput& live, Requests& requests, RealtimeSettings& settings,
                   TrackNotes& notes, EngineOutput& out, EngineClock& clock, InputSource& input)
    : song_(song), live_(live), requests_(requests), settings_(settings), notes_(notes), out_(out),
      clock_(clock), input_(input) {}

void Playback::begin() {
    // While started_ is false, the next step() calls set_up() instead of playing.
    started_.store(false, std::memory_order_release);
    settings_.beats_per_measure.store(static_cast<std::uint8_t>(song_.state.beats_per_measure),
                                      std::memory_order_relaxed);
    click_.store(0, std::memory_order_relaxed);
    active_.store(song_.playlist.count, std::memory_order_release);
    current_ = 0;
    // Beats are counted in beat_ at 32 bits because the entry's own field is written back with 16:
    // beat 65537 would read there as 1.
    for (int i = 0; i <= song::TRACK_COUNT; ++i) beat_[static_cast<std::size_t>(i)] = song_.playlist[i].beats;
    requests_.serving.store(Serving::engine, std::memory_order_release);
    requests_.acknowledge();
}

// Serving::none is stored before the acknowledgement, so that a caller looking again after it no
// longer finds the engine serving.
void Playback::end() {
    requests_.serving.store(Serving::none, std::memory_order_release);
    requests_.acknowledge();
}

void Playback::set_up(SongPosition now) {
    // The position is one tick before the pass's first (beat, 0).
    if (recorder_) recorder_->pass_started(now.beat + 1);
    live_.reset_parser();
    current_ = 0;
    // visit() reads the current entry without asking whether it has finished, so a finished first
    // entry is stepped over here.
    if (active_.load(std::memory_order_relaxed) > 0 &&
        song_.playlist[0].play_index == song::TRACK_FINISHED)
        next_entry();
    // The start time is stored before started_ is raised, so a thread that sees the flag with
    // acquire also sees the time. The hold is released last, when the pass is ready for ticks to
    // advance.
    start_time_.store(clock_.elapsed(), std::memory_order_release);
    started_.store(true, std::memory_order_release);
    clock_.release_hold();
}

void Playback::step() {
    SongPosition now = song_.state.transport();
    if (!started_.load(std::memory_order_relaxed)) {
        set_up(now);
        return;
    }
    for (int round = 0;; ++round) {
        take_input();
        send_click();
        serve_requests();
        visit_tracks(now);
        // Input that came in during the visits goes first, but only a few times
        // per tick: a flood must not keep the tick from ending.
        if (!input_.pending() || round >= INPUT_RELOOPS) break;
    }
}

// Moves waiting bytes to the thru and the take, stopping early once a zap is raised; after an
// overflow nothing is taken.
void Playback::take_input() {
    if (!input_.overflowed()) {
        // At most one ring's worth per round: the reader refills it meanwhile.
        InputEntry e;
        for (int n = 0; n < INPUT_ROUND && !live_.zap_raised() && input_.take(e); ++n)
            live_.take_in_pass(e, recorder_);
    }
    // Cleared in every case, or the old flag would cut each visit_tracks() short. A byte that
    // arrives just before the clear is not lost: the next round calls take() without looking at
    // the flag.
    input_.clear_pending();
}

void Playback::send_click() {
    // The exchange takes the click and empties the slot in one step, so the further rounds of the
    // same tick do not repeat it.
    std::uint8_t kind = click_.exchange(0, std::memory_order_relaxed);
    if (!kind) return;
    bool first = kind == 2;
    auto ch = static_cast<std::uint8_t>(settings_.metro_channel.load(std::memory_order_relaxed) & 0x0F);
    std::uint8_t key = first ? settings_.bar_note : settings_.beat_note;
    std::uint8_t vel = first ? settings_.bar_velocity : settings_.beat_velocity;
    bool fm = settings_.metro_bank.load(std::memory_order_relaxed) != 0;
    send(fm, static_cast<std::uint8_t>(0x90 | ch), key, vel);
    send(fm, static_cast<std::uint8_t>(0x80 | ch), key, vel);
}

void Playback::send(bool fm, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    if (fm)
        out_.fm_message(status, d1, d2, false);
    else
        out_.midi_message(status, d1, d2);
    live_.note_activity();
}

// Each request is carried out first and its slot reset afterwards (0, -1 or false for empty), and
// one acknowledgement at the end covers all that were served. As this runs before the track
// visits, a new tempo or setting already holds for the events of this round.
void Playback::serve_requests() {
    bool served = serve_posted_message(requests_, out_, live_, recorder_);
    if (std::uint8_t t = requests_.tempo.load(std::memory_order_acquire)) {
        int tempo = clock::clamp_tempo(t);
        song_.state.current_tempo.store(tempo, std::memory_order_relaxed);
        clock_.set_tempo(tempo);
        if (recorder_ && recorder_->recording())
            recorder_->record_injected(song::TEMPO_CHANGE, static_cast<std::uint8_t>(tempo), song::NO_DATA);
        requests_.tempo.store(0, std::memory_order_release);
        served = true;
    }
    if (std::int8_t s = requests_.silence_slot.load(std::memory_order_acquire); s >= 0) {
        if (s < song::TRACK_COUNT) silence_track(s);
        requests_.silence_slot.store(-1, std::memory_order_release);
        served = true;
    }
    if (requests_.entry_pending.load(std::memory_order_acquire)) {
        apply_entry_update(requests_.entry);
        requests_.entry_pending.store(false, std::memory_order_release);
        served = true;
    }
    if (requests_.silence_all_pending.load(std::memory_order_acquire)) {
        for (int s = 0; s < song::TRACK_COUNT; ++s) silence_track(s);
        // Also forgets the captured transpositions, which silence_track() leaves in the table.
        notes_.clear();
        requests_.silence_all_pending.store(false, std::memory_order_release);
        served = true;
    }
    if (serve_thru_release(requests_, live_)) served = true;
    if (served) requests_.acknowledge();
}

// Returns a play list index, or a negative number when the slot has no entry. A negative
// play_index is passed on as it is, so callers must test for below 0 and not for -1 alone.
int Playback::entry_of_slot(int slot) const {
    if (slot < 0 || slot >= song::TRACK_COUNT) return -1;
    int i = song_.slots[static_cast<std::size_t>(slot)].play_index;
    if (i >= song_.playlist.count) return -1;
    return i;
}

void Playback::apply_entry_update(const EntryUpdate& u) {
    // Silence first, with the settings the notes were started under.
    if (u.silence) silence_track(u.slot);
    int i = entry_of_slot(u.slot);
    if (i < 0) return;
    TrackHeader& e = song_.playlist[i];
    // A negative u.muted keeps the entry's present mute state, 0 unmutes and a positive value
    // mutes; whatever mute bit the new settings carry is overwritten by this result.
    const bool muted = u.muted < 0 ? e.is_muted() : u.muted > 0;
    song::PlaybackSettings p = u.settings;
    p.track_flags = static_cast<std::uint8_t>((p.track_flags & ~song::TF_MUTED) | (muted ? song::TF_MUTED : 0));
    song::set_playback_settings(e, p);
}

// Releases what a track left sounding, using its play list entry when there is one, since that
// holds the settings in force, and otherwise the slot. FM tracks are silenced by channel because
// the note table covers MIDI tracks only.
void Playback::silence_track(int slot) {
    if (slot < 0 || slot >= song::TRACK_COUNT) return;
    int i = entry_of_slot(slot);
    const TrackHeader& h = i >= 0 ? song_.playlist[i] : song_.slots[static_cast<std::size_t>(slot)];
    if (h.port == song::PORT_FM) {
        if (h.has_fixed_channel() && h.channel() == RHYTHM_CHANNEL && out_.fm_rhythm_mode())
            out_.fm_drums_off();
        else if (h.has_fixed_channel())
            out_.fm_all_notes_off_channel(h.channel());
        else  // events keep their own channels: any of them may sound
            for (int c = 0; c < MIDI_CHANNELS; ++c) out_.fm_all_notes_off_channel(c);
        return;
    }
    NoteTable& t = notes_.slots[static_cast<std::size_t>(slot)];
    for (int key = 0; key < MIDI_KEYS; ++key) {
        KeyState& k = t.keys[static_cast<std::size_t>(key)];
        // The mask decides and not the sounding flag, which key_off() clears as soon as one
        // channel is released. Key 60 captured at +12 with bits 0 and 3 set gives two note-offs
        // for key 72, with status 0x80 and 0x83.
        if (!k.channels) continue;
        for (int c = 0; c < MIDI_CHANNELS; ++c)
            if (k.channels & (1u << c))
                out_.midi_message(static_cast<std::uint8_t>(0x80 | c),
                                  static_cast<std::uint8_t>(clamp7(key + k.captured)), SILENCE_VELOCITY);
        k.channels = 0;
        k.sounding = false;  // silenced: its next note-on takes the transposition then in force
    }
    for (int c = 0; c < MIDI_CHANNELS; ++c) {
        // Only channels whose last sustain value was not 0 get a pedal-up; without it an
        // instrument would hold the released notes.
        if (t.pedal[static_cast<std::size_t>(c)]) {
            out_.midi_message(static_cast<std::uint8_t>(0xB0 | c), CC_SUSTAIN, 0);
            t.pedal[static_cast<std::size_t>(c)] = 0;
        }
    }
}

// The budget bounds the work of one round, as visits to tracks that merely wait count too. Pending
// input ends the round early so that step() can serve it first; current_ stays put, and the next
// round goes on with the same track.
void Playback::visit_tracks(SongPosition now) {
    if (active_.load(std::memory_order_relaxed) == 0) return;
    for (int budget = VISIT_BUDGET; budget > 0; --budget) {
        if (!visit(now) || active_.load(std::memory_order_relaxed) == 0) return;
        if (input_.pending()) return;
    }
}

// Moves to the next unfinished entry, wrapping at the first NOT_PLAYING one: with three entries
// the order is 0, 1, 2, 0. A silence request left on the entry is served on arrival, before any
// more of its events go out.
void Playback::next_entry() {
    auto& pl = song_.playlist;
    int tries = 0;
    do {
        ++current_;
        if (current_ >= song::TRACK_COUNT || pl[current_].play_index == song::NOT_PLAYING) current_ = 0;
        // Without this count the loop would never end once all entries are finished.
        if (++tries > song::TRACK_COUNT) {  // every entry finished: nothing to visit
            active_.store(0, std::memory_order_release);
            return;
        }
    } while (pl[current_].play_index == song::TRACK_FINISHED);
    TrackHeader& e = pl[current_];
    if (e.silence_request == 1) {
        silence_track(e.play_index);
        e.silence_request = 0;
    }
}

// Handles one cell of the current track and returns false only when the last active track has just
// finished. After a due event the track keeps its turn, so the notes of a chord go out one after
// another.
bool Playback::visit(SongPosition now) {
    TrackHeader& e = song_.playlist[current_];
    std::int32_t& beat = beat_[static_cast<std::size_t>(current_)];
    if (!e.events) {  // nothing to read: the track has played out
        e.play_index = song::TRACK_FINISHED;
        // fetch_sub returns the count before the subtraction, so 1 means this was the last track.
        if (active_.fetch_sub(1, std::memory_order_acq_rel) == 1) return false;
        next_entry();
        return true;
    }
    const EventCell& c = *e.events;
    if (c.is_beat_mark()) {
        ++beat;
        ++e.events;
        // Beat marks are read without waiting for their time. A track this far ahead gives up its
        // turn instead of running through a stretch of empty beats in one go.
        if (beat - now.beat > PARK_AHEAD) {
            e.beats = static_cast<std::uint16_t>(beat);
            next_entry();
        }
        return true;
    }
    if (c.is_end_mark()) {
        // A loop whose start is missing or is the end itself repeats nothing.
        bool loop_ok = e.loop_start && !e.loop_start->is_end_mark();
        // loops counts the repeats still to come: 2 plays the section twice more, then the track
        // finishes. The beat is not set back, so the repeated events fall due after those already
        // played.
        if (e.loops > 0 && loop_ok) {
            if (e.loops != song::LOOPS_ENDLESS) --e.loops;
            e.events = e.loop_start;
            return true;
        }
        e.beats = static_cast<std::uint16_t>(beat);
        // An entry already marked finished must not be subtracted from active_ a second time.
        if (e.play_index != song::TRACK_FINISHED) {
            e.play_index = song::TRACK_FINISHED;
            if (active_.fetch_sub(1, std::memory_order_acq_rel) == 1) return false;
        }
        next_entry();
        return true;
    }
    if (!c.is_event()) {  // START_MARK, VOID_MARK
        ++e.events;
        return true;
    }
    // Ticks until the event is due: for beat 5, tick 10, no delay and a position of (4, 180) this
    // is 192 + 10 - 180 = 22. Zero or less means due or late, and the event goes out at once. The
    // 64-bit product cannot overflow.
    std::int64_t wait = (std::int64_t(beat) - now.beat) * song::TICKS_PER_BEAT + c.tick + e.delay - now.tick;
    if (wait > 0) {
        e.beats = static_cast<std::uint16_t>(beat);
        next_entry();
        return true;
    }
    // The cell is consumed even when the track is muted, so the track keeps its place in time. A
    // muted track drops note-offs and tempo changes as well; keys sounding at that moment need
    // silence_track().
    ++e.events;
    if (!e.is_muted()) send_event(c, e, e.play_index);
    return true;
}

void Playback::send_event(const EventCell& cell, const TrackHeader& e, int slot) {
    std::uint8_t status = cell.status;
    std::uint8_t filters = effective_filters(e);
    if ((status & 0xF0) == song::TEMPO_CHANGE) {
        int tempo = song_.state.current_tempo.load(std::memory_order_relaxed);
        // A tempo of 0 or below 6 can come from an unchecked file: clamp it.
        if (!(filters & song::SUM_TEMPO)) tempo = clock::clamp_tempo(cell.data1);
        song_.state.current_tempo.store(tempo, std::memory_order_relaxed);
        clock_.set_tempo(tempo);
        return;
    }
    if (!(status & 0x80)) return;  // a stray "done" mark: nothing a device could take
    // Filtered before the note table is touched, so a note that is never sent is not remembered as
    // sounding.
    if (filters & filter_bit(status)) return;
    int channel = e.has_fixed_channel() ? e.channel() : (status & 0x0F);
    std::uint8_t cls = status & 0xF0;
    auto out_status = static_cast<std::uint8_t>(cls | channel);
    // Data bytes from a file are not checked; a set top bit would be a status.
    int d1 = cell.data1 & 0x7F;
    int d2 = cell.data2 & 0x7F;
    bool fm = e.port == song::PORT_FM;
    NoteTable& t = notes_.slots[static_cast<std::size_t>(slot)];
    switch (cls) {
    // The table is indexed by the key as written in the song, so both ends of a note meet in one
    // entry. If key 60 went out as 72 at +12 and the transposition then drops to 0, its note-off
    // still goes to 72.
    case song::NOTE_ON:
        d1 = fm ? clamp7(d1 + e.key_transpose)
                : key_on(t.keys[static_cast<std::size_t>(d1)], d1, e.key_transpose, channel);
        // MIDI reads a note-on with velocity 0 as a note-off, so the lower limit is 1: velocity 20
        // transposed by -30 gives 1.
        d2 = clamp1(d2 + e.velocity_transpose);
        break;
    case song::NOTE_OFF:
        d1 = fm ? clamp7(d1 + e.key_transpose)
                : key_off(t.keys[static_cast<std::size_t>(d1)], d1, e.key_transpose, channel);
        d2 = clamp7(d2 + e.velocity_transpose);
        break;
    case song::CONTROL_CHANGE:
        // Remembered for silence_track(), which lifts the pedal on channels with a value other
        // than 0.
        if (!fm && d1 == CC_SUSTAIN) t.pedal[static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(d2);
        break;
    case song::PROGRAM_CHANGE:
    case song::CHANNEL_AFTERTOUCH:
        // The mask above stripped the top bit of data2, so the marker for a message with one data
        // byte is put back.
        d2 = song::NO_DATA;
        break;
    default:
        break;
    }
    send(fm, out_status, static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2));
}

}  // namespace seq::engine
