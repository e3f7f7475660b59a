// The play/record pass: what SPACE and Ctrl+R start.
//
//   start_pass   the plan (pass_plan.h: mode, rounded start, record window,
//                count-down, solo) carried out step by step: enter_pass,
//                check_pass, prepare_pass, ask_record_start,
//                play_and_keep_take (run_pass, keep_take), leave_pass
//   run_pass     sync bytes, clock_play, the pass loop (keys, display, drop-in,
//                the window indicator), clock_idle, the take
//
// The take itself (its cells, the punch muting, trimming, merging) is the
// engine's Recorder; the frame lends it the buffer, decides the window and
// asks the questions.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "seq/edit/edit_result.h"
#include "seq/edit/merge.h"
#include "seq/engine/pipeline.h"
#include "seq/engine/record_checks.h"
#include "seq/frame/machine.h"
#include "seq/frame/pass_plan.h"
#include "seq/frame/startup.h"
#include "seq/ui/navigation.h"

namespace seq::frame {

using shared::screen::key::ESC;
using shared::screen::KeyCode;
using shared::screen::NO_KEY;
using shared::screen::NO_MORE_KEYS;
using song::PASS_IDLE;
using song::PASS_PLAY;
using song::PASS_RECORD;

namespace {

constexpr int INFO_INITIAL_SENT = 7;  // "Initial controllers sent"
constexpr int WORK_WAIT_START = 6;    // "Waiting for external START..."

// The engine hands the kept take over; the editor merges it into the track.
edit::EditResult merge_closed_take(engine::Recorder& recorder, song::Song& song, int slot, std::int32_t start,
                                   std::int32_t end, bool appending) {
    const auto take = recorder.hand_over_take(slot, start, end, appending);
    if (!take) return edit::done();
    edit::MergeRequest rq;
    rq.slot = take->slot;
    rq.start = take->start;
    rq.beats = take->beats;
    rq.source = take->cells;
    rq.appending = take->appending;
    return edit::merge_take(song, rq);
}

}  // namespace

PassRequest Machine::pass_request(KeyCode key) const {
    const auto& st = song.state;
    PassRequest r;
    r.record_key = key != KEY_SPACE;
    r.record_append = ui.state.record_append;
    r.beat = st.transport().beat;
    r.grid_step = ui.state.grid_step;
    r.punch_on = st.punch_on;
    r.punch_in = st.punch_in;
    r.punch_out = st.punch_out;
    r.record_countdown = s.config.record_countdown();
    r.play_countdown = s.config.play_countdown();
    r.record_track = st.current_track;
    r.solo_track = ui.state.solo_track;
    return r;
}

KeyCode Machine::start_pass(KeyCode key) {
    const PassRequest request = pass_request(key);
    PassPlan plan = plan_pass(request);
    enter_pass(plan);
    const song::PoolBuffer buffer = song.pool.top_take_up_to_128();
    settle_pass(plan, request, check_pass(plan, buffer));
    prepare_pass(plan, buffer);
    const KeyCode answer = plan.recording() ? ask_record_start(plan.mode) : KEY_SPACE;
    const KeyCode last = answer == ESC ? answer : play_and_keep_take(plan.mode);
    leave_pass();
    return last;
}

void Machine::enter_pass(const PassPlan& plan) {
    auto& st = song.state;
    st.pass_mode = plan.mode;
    ui.state.redraw = ui::REDRAW_ALL;
    st.set_transport(plan.start, 0);
    song.song_length();
    // From the top: the initial controllers and the initial tempo.
    if (plan.from_top) {
        ui.messages.show_info(INFO_INITIAL_SENT);
        rt.send_all_initial_settings();
        st.current_tempo = st.initial_tempo;
    }
    ui.status.show_tempo(st.current_tempo);
}

int Machine::check_pass(const PassPlan& plan, const song::PoolBuffer& buffer) {
    const auto& st = song.state;
    pass = PassState{};
    pass.record_track = st.current_track;
    const auto& track = song.slots[static_cast<std::size_t>(pass.record_track)];
    pass.buffer_blocks = buffer.count;
    pass.has_buffer = buffer.count > 0;
    pass.capacity = engine::take_capacity(track, buffer.count);
    if (!pass.has_buffer) {
        ui.messages.show_error(engine::ERROR_NO_BUFFER);
        return PASS_PLAY;
    }
    if (!plan.recording()) return plan.mode;
    engine::RecordAsk ask;
    ask.buffer_blocks = buffer.count;
    ask.append = ui.state.record_append;
    ask.punch_on = st.punch_on;
    ask.punch_out = st.punch_out;
    ask.beat = plan.start;
    const engine::RecordChoice choice = engine::check_recording(track, ask);
    if (choice.error) ui.messages.show_error(choice.error);
    return choice.mode;
}

void Machine::prepare_pass(const PassPlan& plan, const song::PoolBuffer& buffer) {
    auto& st = song.state;
    pass.recording = plan.recording();
    pass.record_start = plan.record_start;
    pass.record_end = plan.record_end;
    pass.start_beat = plan.first_beat;
    ui.state.solo_track = plan.solo_track;
    // The PlayList; the recorder takes the buffer and finds its entry.
    st.pass_mode = plan.mode;
    song.build_playlist(pass.start_beat, ui.state.solo_track);
    rt.recorder.prepare_pass(buffer, pass.capacity, pass.record_track, pass.record_start, pass.record_end,
                             pass.recording);
}

KeyCode Machine::ask_record_start(int mode) {
    const auto& config = s.config;
    ui.status.show_memory(pass.capacity, false);
    pass.record_entry = rt.recorder.record_entry();
    if (pass.record_entry >= 0 && pass.start_beat >= pass.record_start)
        song.playlist[pass.record_entry].track_flags &= static_cast<std::uint8_t>(~song::TF_MUTED);
    const std::string text =
        std::string(RECORD_PROMPT) + (mode == song::PASS_RECORD_APPEND ? RECORD_APPENDING : RECORD_OVERWRITING);
    KeyCode answer = KEY_SPACE;
    awaiting_answer = true;
    if (rt.settings.zap_note() < 0) {
        answer = ui.messages.show_message(text, ui::MESSAGE_WAIT_KEY, config.A_MSINFO());
    } else {
        // The keystart note may answer too: the display keeps running.
        ui.messages.show_message(text, ui::MESSAGE_KEEP, config.A_MSINFO());
        answer = NO_KEY;
        while (answer == NO_KEY) {
            yield_to_display();
            if (rt.live.zap_raised()) {
                rt.live.lower_zap();
                answer = KEY_SPACE;
                break;
            }
            answer = next_key(NO_KEY);
            if (answer == NO_MORE_KEYS) answer = ESC;
        }
    }
    awaiting_answer = false;
    ui.messages.clear_message();
    return answer;
}

KeyCode Machine::play_and_keep_take(int mode) {
    ui.status.show_pass_state(mode, ui.state.step_entry);
    const PassResult r = run_pass();
    if (pass.recording) keep_take(r.cells);
    return r.last_key;
}

void Machine::keep_take(int cells) {
    auto& st = song.state;
    // The window closes where the pass stopped; a kept take is merged over it.
    const std::int32_t stop = st.transport().beat;
    pass.record_track = rt.recorder.record_slot();
    pass.record_start = static_cast<std::int16_t>(rt.recorder.record_start());
    pass.record_end = static_cast<std::int16_t>(rt.recorder.record_end());
    if (st.punch_on) {
        if (stop >= pass.record_start && stop < pass.record_end) pass.record_end = static_cast<std::int16_t>(stop + 1);
    } else {
        pass.record_end = static_cast<std::int16_t>(std::min<std::int32_t>(stop + 1, RECORD_NO_END));
    }
    if (cells > 0) {
        const bool appending = st.pass_mode.load(std::memory_order_relaxed) == song::PASS_RECORD_APPEND;
        const edit::EditResult merged =
            merge_closed_take(rt.recorder, song, pass.record_track, pass.record_start, pass.record_end, appending);
        if (merged.error != edit::Error::none) ui.messages.show_error(static_cast<int>(merged.error));
        ui.state.pending_summaries[0] = pass.record_track;
        ui.state.recompute_length = true;
        ui.state.track_dirty = true;
    }
    st.set_transport(pass.record_start, 0);
}

void Machine::leave_pass() {
    auto& st = song.state;
    // The blocks still lent go back (a merge may have shrunk the buffer).
    const int lent = rt.recorder.release();
    if (lent > 0) song.pool.top_give(lent);
    pass.has_buffer = false;
    pass.recording = false;
    if (st.transport().beat < 0) st.set_transport(0, 0);
    st.pass_mode = PASS_IDLE;
    ui.status.show_pass_state(PASS_IDLE, ui.state.step_entry);
    ui.status.show_tempo(st.initial_tempo);
    ui.state.redraw = ui::REDRAW_ALL;
}

Machine::PassResult Machine::run_pass() {
    PassResult result;
    send_pass_start();
    const int synchro = rt.settings.synchro.load(std::memory_order_relaxed);
    if (synchro == 3 || synchro == 4) await_external_start();
    start_engine();
    result.last_key = pass_loop(synchro);
    send_pass_stop();
    if (pass.recording) result.cells = close_and_ask_keep();
    return result;
}

void Machine::send_pass_start() {
    auto& st = song.state;
    // A pass has been played; the first engine tick is (start beat, 0).
    s.config.set_AUTO(static_cast<std::uint8_t>(s.config.AUTO() | shared::config::AUTO_PASSED));
    st.set_transport(pass.start_beat - 1, song::LAST_TICK);
    // Panic first if wanted; START or CONTINUE to the followers.
    if (s.config.PANIC() & shared::config::PANIC_BEFORE) rt.panic(st.current_track);
    rt.send_sync(pass.start_beat > 0 ? engine::MIDI_CONTINUE : engine::MIDI_START);
}

// Following an external sequencer: wait for its START or CONTINUE (a key
// starts the pass too).
void Machine::await_external_start() {
    ui.messages.show_work(WORK_WAIT_START);
    for (;;) {
        yield_to_display();
        if (rt.take_external_start()) break;
        const KeyCode k = next_key(NO_KEY);
        if (k != NO_KEY && k != NO_MORE_KEYS) break;
    }
    ui.messages.clear_message();
}

// The engine starts with the current tempo; the display runs until its first
// tick. The wait ends too if the clock left play mode.
void Machine::start_engine() {
    auto& st = song.state;
    clock.clock_play(st.current_tempo);
    while (st.transport().tick >= ENGINE_STARTED_TICK && clock.mode() == clock::ClockMode::play) {
        yield_to_display();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

KeyCode Machine::pass_loop(int synchro) {
    auto& st = song.state;
    bool shown_recording = pass.recording && pass.start_beat >= pass.record_start;
    KeyCode key = NO_KEY;
    for (;;) {
        if (key != NO_MORE_KEYS) dispatch(key);
        const int mode = st.pass_mode.load(std::memory_order_relaxed);
        if (mode == PASS_PLAY && st.current_track != pass.record_track) follow_current_track();
        const std::int32_t beat = st.transport().beat;
        if (pass.recording) show_recording(mode, beat, shown_recording);
        key = next_key(NO_KEY);
        if (key == KEY_CTRL_R && mode == PASS_PLAY) drop_in(beat);
        yield_to_display();
        if (key >= 0 && ui.messages.message_pending()) ui.messages.clear_message();
        report_device_failures();
        if (pass_ends(key, synchro)) break;
    }
    return key == NO_MORE_KEYS ? NO_KEY : key;
}

// A play pass's live input follows the current track.
void Machine::follow_current_track() {
    rt.release_thru_notes(pass.record_track);
    pass.record_track = song.state.current_track;
    rt.set_record_track(pass.record_track);
}

// The status line says whether the position is inside the record window; a
// full take is said once.
void Machine::show_recording(int mode, std::int32_t beat, bool& shown) {
    const bool inside = beat >= pass.record_start && beat < pass.record_end;
    if (inside != shown) {
        ui.status.show_pass_state(inside ? mode : PASS_PLAY, ui.state.step_entry);
        shown = inside;
    }
    if (rt.recorder.full() && !pass.buffer_full_shown) {
        ui.messages.show_message(BUFFER_FULL, ui::MESSAGE_UNTIL_KEY, s.config.A_MSERR());
        pass.buffer_full_shown = true;
    }
}

// Ctrl+R in a play pass: into the current track from this beat on.
void Machine::drop_in(std::int32_t beat) {
    const engine::RecordChoice choice = rt.recorder.drop_in(song.state.current_track, beat, ui.state.record_append);
    if (choice.error) ui.messages.show_error(choice.error);
    if (!choice.records()) return;
    pass.recording = true;
    pass.record_track = song.state.current_track;
    pass.record_start = static_cast<std::int16_t>(rt.recorder.record_start());
    pass.record_end = static_cast<std::int16_t>(rt.recorder.record_end());
    pass.capacity = choice.capacity;
}

// SPACE or Alt+X, the keystart note, an external STOP, a play pass whose
// tracks have all ended, or a clock that could not run.
bool Machine::pass_ends(KeyCode key, int synchro) {
    if (key == KEY_SPACE || key == KEY_ALT_X) return true;
    if (rt.live.zap_raised()) return true;
    if (synchro == 4 && rt.take_external_stop()) return true;
    if (!pass.recording && rt.playback.started() && rt.playback.active_count() == 0) return true;
    return clock.mode() != clock::ClockMode::play;
}

// Idle again; STOP to the followers; panic after if wanted.
void Machine::send_pass_stop() {
    clock.clock_idle();
    rt.live.lower_zap();
    rt.send_sync(engine::MIDI_STOP);
    if (s.config.PANIC() & shared::config::PANIC_AFTER) rt.panic(song.state.current_track);
    rt.metronome.pass_ended();
}

// The take, trimmed at the stop and closed: kept (its cells) on SPACE, Y or Alt+X.
int Machine::close_and_ask_keep() {
    const song::SongPosition stop = song.state.transport();
    const int cells = rt.recorder.close_take(stop.beat, stop.tick);
    if (cells <= 0) return 0;
    awaiting_answer = true;
    const KeyCode answer = ask_on_message_line(KEEP_TAKE_PROMPT);
    awaiting_answer = false;
    return answer == KEY_SPACE || answer == 'Y' || answer == KEY_ALT_X ? cells : 0;
}

}  // namespace seq::frame
