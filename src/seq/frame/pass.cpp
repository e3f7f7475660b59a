// The play/record pass: what SPACE and Ctrl+R start.
//
//   start_pass   mode, rounded start, initial settings at beat 0, the
//                recording buffer and its checks, the record window, the
//                count-down, the PlayList, the record prompt
//   run_pass     sync bytes, clock_play, the pass loop (keys, display, drop-in,
//                the window indicator), clock_idle, the take
//   start_pass   the record window closed, the buffer given back, idle again
//
// The take itself (its cells, the punch muting, trimming, merging) is the
// engine's Recorder; the frame lends it the buffer, decides the window and
// asks the questions.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "seq/edit/edit_result.h"
#include "seq/engine/pipeline.h"
#include "seq/engine/record_checks.h"
#include "seq/frame/machine.h"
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

bool recording_mode(int mode) { return mode >= PASS_RECORD; }

}  // namespace

KeyCode Machine::start_pass(KeyCode key) {
    auto& st = song.state;
    const auto& config = s.config;

    // 1. The mode.
    int mode = key == KEY_SPACE ? PASS_PLAY : PASS_RECORD + (ui.record_append ? 1 : 0);
    st.pass_mode = mode;
    ui.redraw = ui::REDRAW_ALL;

    // 2. The start, rounded down to a Global-view cell.
    const std::int32_t beat = ui::round_down(st.transport().beat, ui.grid_step);
    st.set_transport(beat, 0);
    song.song_length();

    // 3. From the top: the initial controllers and the initial tempo.
    if (beat == 0) {
        messages.show_info(INFO_INITIAL_SENT);
        rt.send_all_initial_settings();
        st.current_tempo = st.initial_tempo;
    }
    status.show_tempo(st.current_tempo);

    // 4.-5. The recording buffer, from the top of the pool, and whether this
    // pass can record into the current track.
    pass = PassState{};
    pass.record_track = st.current_track;
    const auto& track = song.slots[static_cast<std::size_t>(pass.record_track)];
    const song::PoolBuffer buffer = song.pool.top_take_up_to_128();
    pass.buffer_blocks = buffer.count;
    pass.has_buffer = buffer.count > 0;
    pass.capacity = engine::take_capacity(track, buffer.count);
    if (!pass.has_buffer) {
        messages.show_error(engine::ERROR_NO_BUFFER);
        mode = PASS_PLAY;
    } else if (recording_mode(mode)) {
        engine::RecordAsk ask;
        ask.buffer_blocks = buffer.count;
        ask.append = ui.record_append;
        ask.punch_on = st.punch_on;
        ask.punch_out = st.punch_out;
        ask.beat = beat;
        const engine::RecordChoice choice = engine::check_recording(track, ask);
        if (choice.error) messages.show_error(choice.error);
        mode = choice.mode;
    }
    const bool recording = recording_mode(mode);
    pass.recording = recording;

    // 6. The record window.
    if (st.punch_on) {
        pass.record_start = static_cast<std::int16_t>(std::max(st.punch_in, static_cast<int>(beat)));
        pass.record_end = static_cast<std::int16_t>(st.punch_out);
    } else {
        pass.record_start = static_cast<std::int16_t>(beat);
        pass.record_end = RECORD_NO_END;
    }

    // 7. The count-down; a recording track loses its solo.
    pass.start_beat = engine::countdown_start_beat(beat, recording, config.record_countdown(), config.play_countdown());
    if (recording && ui.solo_track == pass.record_track) ui.solo_track = -1;

    // 8. The PlayList; the recorder takes the buffer and finds its entry.
    st.pass_mode = mode;
    song.build_playlist(pass.start_beat, ui.solo_track);
    rt.recorder.prepare_pass(buffer, pass.capacity, pass.record_track, pass.record_start, pass.record_end,
                             recording);

    // 9. The record prompt.
    KeyCode answer = KEY_SPACE;
    if (recording) {
        status.show_memory(pass.capacity, false);
        pass.record_entry = rt.recorder.record_entry();
        if (pass.record_entry >= 0 && pass.start_beat >= pass.record_start)
            song.playlist[pass.record_entry].track_flags &= static_cast<std::uint8_t>(~song::TF_MUTED);
        const std::string text =
            std::string(RECORD_PROMPT) + (mode == song::PASS_RECORD_APPEND ? RECORD_APPENDING : RECORD_OVERWRITING);
        awaiting_answer = true;
        if (rt.settings.zap_note() < 0) {
            answer = messages.show_message(text, ui::MESSAGE_WAIT_KEY, config.A_MSINFO());
        } else {
            // The keystart note may answer too: the display keeps running.
            messages.show_message(text, ui::MESSAGE_KEEP, config.A_MSINFO());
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
        messages.clear_message();
    }

    // 10. The pass, then the take: the window closes where the pass stopped,
    // and a kept take is merged over it.
    KeyCode last = answer;
    if (answer != ESC) {
        status.show_pass_state(mode, ui.step_entry);
        const PassResult r = run_pass();
        last = r.last_key;
        if (pass.recording) {
            const std::int32_t stop = st.transport().beat;
            pass.record_track = rt.recorder.record_slot();
            pass.record_start = static_cast<std::int16_t>(rt.recorder.record_start());
            pass.record_end = static_cast<std::int16_t>(rt.recorder.record_end());
            if (st.punch_on) {
                if (stop >= pass.record_start && stop < pass.record_end)
                    pass.record_end = static_cast<std::int16_t>(stop + 1);
            } else {
                pass.record_end = static_cast<std::int16_t>(std::min<std::int32_t>(stop + 1, RECORD_NO_END));
            }
            if (r.cells > 0) {
                const bool appending = st.pass_mode.load(std::memory_order_relaxed) == song::PASS_RECORD_APPEND;
                const edit::EditResult merged =
                    rt.recorder.merge_take(pass.record_track, pass.record_start, pass.record_end, appending);
                if (merged.error != edit::Error::none) messages.show_error(static_cast<int>(merged.error));
                ui.pending_summaries[0] = pass.record_track;
                ui.recompute_length = true;
                ui.track_dirty = true;
            }
            st.set_transport(pass.record_start, 0);
        }
    }

    // 11. Idle again; the blocks still lent go back (a merge may have
    // shrunk the buffer).
    const int lent = rt.recorder.release();
    if (lent > 0) song.pool.top_give(lent);
    pass.has_buffer = false;
    pass.recording = false;
    if (st.transport().beat < 0) st.set_transport(0, 0);
    st.pass_mode = PASS_IDLE;
    status.show_pass_state(PASS_IDLE, ui.step_entry);
    status.show_tempo(st.initial_tempo);
    ui.redraw = ui::REDRAW_ALL;
    return last;
}

Machine::PassResult Machine::run_pass() {
    auto& st = song.state;
    const auto& config = s.config;
    PassResult result;

    // 1. A pass has been played; the first engine tick is (start beat, 0).
    s.config.set_AUTO(static_cast<std::uint8_t>(s.config.AUTO() | shared::config::AUTO_PASSED));
    st.set_transport(pass.start_beat - 1, song::LAST_TICK);

    // 2.-3. Panic first if wanted; START or CONTINUE to the followers.
    if (config.PANIC() & shared::config::PANIC_BEFORE) rt.panic(st.current_track);
    rt.send_sync(pass.start_beat > 0 ? engine::MIDI_CONTINUE : engine::MIDI_START);

    // 4. Following an external sequencer: wait for its START or CONTINUE.
    const int synchro = rt.settings.synchro.load(std::memory_order_relaxed);
    if (synchro == 3 || synchro == 4) {
        messages.show_work(WORK_WAIT_START);
        for (;;) {
            yield_to_display();
            if (rt.take_external_start()) break;
            const KeyCode k = next_key(NO_KEY);
            if (k != NO_KEY && k != NO_MORE_KEYS) break;
        }
        messages.clear_message();
    }

    // 5. The engine starts with the current tempo; the display runs until its
    // first tick. The wait ends too if the clock left play mode.
    clock.clock_play(st.current_tempo);
    while (st.transport().tick >= ENGINE_STARTED_TICK && clock.mode() == clock::ClockMode::play) {
        yield_to_display();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // 6.-7. The pass loop.
    bool shown_recording = pass.recording && pass.start_beat >= pass.record_start;
    KeyCode key = NO_KEY;
    for (;;) {
        if (key != NO_MORE_KEYS) dispatch(key);
        const int mode = st.pass_mode.load(std::memory_order_relaxed);
        if (mode == PASS_PLAY && st.current_track != pass.record_track) {
            rt.release_thru_notes(pass.record_track);
            pass.record_track = st.current_track;
            rt.set_record_track(pass.record_track);
        }
        const std::int32_t beat = st.transport().beat;
        if (pass.recording) {
            const bool inside = beat >= pass.record_start && beat < pass.record_end;
            if (inside != shown_recording) {
                status.show_pass_state(inside ? mode : PASS_PLAY, ui.step_entry);
                shown_recording = inside;
            }
            if (rt.recorder.full() && !pass.buffer_full_shown) {
                messages.show_message(BUFFER_FULL, ui::MESSAGE_UNTIL_KEY, config.A_MSERR());
                pass.buffer_full_shown = true;
            }
        }

        key = next_key(NO_KEY);
        if (key == KEY_CTRL_R && mode == PASS_PLAY) {
            // Drop-in: into the current track from this beat on.
            const engine::RecordChoice choice = rt.recorder.drop_in(st.current_track, beat, ui.record_append);
            if (choice.error) messages.show_error(choice.error);
            if (choice.records()) {
                pass.recording = true;
                pass.record_track = st.current_track;
                pass.record_start = static_cast<std::int16_t>(rt.recorder.record_start());
                pass.record_end = static_cast<std::int16_t>(rt.recorder.record_end());
                pass.capacity = choice.capacity;
            }
        }
        yield_to_display();
        if (key >= 0 && messages.message_pending()) messages.clear_message();
        report_device_failures();

        if (key == KEY_SPACE || key == KEY_ALT_X) break;
        if (rt.live.zap_raised()) break;
        if (synchro == 4 && rt.take_external_stop()) break;
        if (!pass.recording && rt.playback.started() && rt.playback.active_count() == 0) break;
        if (clock.mode() != clock::ClockMode::play) break;  // the clock could not run
    }
    result.last_key = key == NO_MORE_KEYS ? NO_KEY : key;

    // 8. Idle again; STOP to the followers; panic after if wanted.
    clock.clock_idle();
    rt.live.lower_zap();
    rt.send_sync(engine::MIDI_STOP);
    if (config.PANIC() & shared::config::PANIC_AFTER) rt.panic(st.current_track);
    rt.metronome.pass_ended();

    // 9. The take, trimmed at the stop and closed: kept on SPACE, Y or Alt+X.
    if (pass.recording) {
        const song::SongPosition stop = st.transport();
        const int cells = rt.recorder.close_take(stop.beat, stop.tick);
        if (cells > 0) {
            awaiting_answer = true;
            const KeyCode answer = ask_on_message_line(KEEP_TAKE_PROMPT);
            awaiting_answer = false;
            if (answer == KEY_SPACE || answer == 'Y' || answer == KEY_ALT_X) result.cells = cells;
        }
    }
    return result;
}

}  // namespace seq::frame
