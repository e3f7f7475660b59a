// The sequencer's real-time half as the program assembles it: a song in
// memory, the MIDI port over a real device, the FM driver, the engine, and
// the clock on the real timer thread. A pass runs as the pass loop runs it:
// sync byte, clock_play, wait for the song's end (or an external STOP),
// clock_idle, STOP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/opl_chip.h"
#include "platform/clock/timer.h"
#include "platform/midi/midi_device.h"
#include "seq/engine/devices.h"
#include "seq/engine/hooks.h"
#include "seq/engine/realtime.h"
#include "seq/clock/clock_control.h"
#include "seq/clock/clock_wiring.h"
#include "seq/song/song.h"
#include "shared/fm/fm_driver.h"
#include "shared/midi/midi_port.h"

#include "support/pty_peer.h"  // Bytes, Clock, hex
#include "support/take_merge.h"

namespace kolm_integration {

inline std::unique_ptr<seq::song::Song> make_song() {
    auto song = std::make_unique<seq::song::Song>();
    EXPECT_TRUE(song->pool.pool_create(seq::song::DEFAULT_FREE_BYTES));
    EXPECT_TRUE(song->init_slots());
    return song;
}

struct Ev {
    int beat, tick, status, data1, data2;
};

// A track of `beats` beats on the shown channel (1..16 MIDI, 17..32 FM).
inline void fill_track(seq::song::Song& song, int slot, int beats, int shown, const std::vector<Ev>& events) {
    ASSERT_TRUE(song.create_track(beats, slot));
    seq::song::set_shown_channel(song.slots[slot], shown);
    for (const Ev& e : events)
        ASSERT_NE(song.insert_event(e.beat, e.tick, e.status, e.data1, e.data2, slot, nullptr, true), nullptr)
            << "slot " << slot << " at " << e.beat << ":" << e.tick;
}

// Sound outputs of the FM driver; null pieces hear nothing.
struct FmParts {
    platform::audio::OplChip* chip = nullptr;
    platform::audio::MixerPort* mixer = nullptr;
    platform::audio::Speaker* speaker = nullptr;
};

class Rig {
public:
    // device null: no MIDI device (simulation unless FM sound is there).
    explicit Rig(std::unique_ptr<platform::midi::MidiDevice> device, FmParts fm_parts = {})
        : port(std::move(device)),
          fm(fm_parts.chip ? *fm_parts.chip : null_chip, fm_parts.mixer),
          output(port, &fm, fm_parts.speaker),
          input(port, song.state),
          rt(song, output, services, input),
          simulation(port),
          hooks(rt, &simulation),
          clock(*timer, song.state, hooks) {
        card_present = !port.simulated() || fm_parts.chip != nullptr;
        port.set_stamp_source(seq::clock::song_stamp_source(song.state));
        port.set_input_wake(&platform::clock::wake_timer, timer.get());  // as the bring-up wires it
        started = port.port_start();
        clock.set_tasks(&rt.idle, &rt.playback);
        clock.set_card_present(card_present);
        clock.clock_save_start();
        clock.clock_idle();
        fm.fm_init(card_present, 6);
        fm.set_mixer(7, 7);
    }
    ~Rig() {
        clock.clock_stop();
        port.port_stop();
    }

    struct PassOptions {
        int tempo = 120;
        std::chrono::milliseconds limit{5000};  // the pass ends here at the latest
        bool record = false;                    // record into `record_slot`
        int record_slot = 0;
        // Stop once the position reaches this absolute tick (-1: at the song's end).
        std::int64_t stop_at = -1;
    };
    struct PassResult {
        Clock::time_point play;   // clock_play
        Clock::time_point ended;  // the loop left
        bool external_start = false;
        bool external_stop = false;
        seq::song::SongPosition stop;
    };

    // One pass from `start_beat` (the pass loop's steps without its screen).
    PassResult run_pass(std::int32_t start_beat, const PassOptions& o) {
        using namespace seq;
        PassResult r;
        auto& st = song.state;
        st.pass_mode = o.record ? song::PASS_RECORD : song::PASS_PLAY;
        song.build_playlist(start_beat);
        song::PoolBuffer buffer;
        if (o.record) {
            rt.set_record_track(o.record_slot);
            buffer = song.pool.top_take_up_to_128();
            EXPECT_GT(buffer.count, 0);
            rt.recorder.prepare_pass(buffer, engine::take_capacity(song.slots[o.record_slot], buffer.count),
                                     o.record_slot, start_beat, 9999, true);
        }
        st.set_transport(start_beat - 1, song::TICKS_PER_BEAT - 1);
        rt.send_sync(start_beat > 0 ? engine::MIDI_CONTINUE : engine::MIDI_START);
        const auto deadline = Clock::now() + o.limit;
        const int synchro = rt.settings.synchro.load();
        if (synchro == 3 || synchro == 4) {
            while (Clock::now() < deadline && !(r.external_start = rt.take_external_start()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        r.play = Clock::now();
        clock.clock_play(st.current_tempo = o.tempo);
        while (Clock::now() < deadline && clock.mode() == clock::ClockMode::play) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (synchro == 4 && rt.take_external_stop()) {
                r.external_stop = true;
                break;
            }
            if (o.stop_at >= 0 && st.transport().absolute() >= o.stop_at) break;
            if (o.stop_at < 0 && rt.playback.started() && rt.playback.active_count() == 0) break;
        }
        r.ended = Clock::now();
        clock.clock_idle();
        r.stop = st.transport();
        rt.send_sync(engine::MIDI_STOP);
        if (o.record) {
            rt.recorder.close_take(r.stop.beat, r.stop.tick);
            EXPECT_TRUE(kolm_test::merge_take(rt.recorder, song, o.record_slot, start_beat, r.stop.beat + 1, false).ok());
            song.pool.top_give(rt.recorder.release());
        }
        st.pass_mode = song::PASS_IDLE;
        return r;
    }

    // Member order is construction order: the clock comes last.
    std::unique_ptr<seq::song::Song> owner = make_song();
    seq::song::Song& song = *owner;
    platform::audio::NullChip null_chip;
    shared::midi::MidiPort port;
    shared::fm::FmDriver fm;
    seq::engine::DeviceOutput output;
    seq::engine::PortInput input;
    std::unique_ptr<platform::clock::Timer> timer = platform::clock::make_thread_timer();
    seq::engine::ClockServices services{clock};  // bound now, used once the clock exists
    seq::engine::Realtime rt;
    seq::clock::SimulationHooks simulation;
    seq::engine::EngineHooks hooks;
    seq::clock::Clock clock;
    bool card_present = false;
    bool started = false;
};

// Milliseconds of `ticks` play ticks at a tempo: the timer's own period.
inline double tick_ms(int tempo) {
    return platform::clock::divisor_period_ns(seq::clock::tempo_rate(tempo).divisor) / 1e6;
}

}  // namespace kolm_integration
