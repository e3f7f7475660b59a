// Test bench for the engine: a song in memory, logging fakes of the devices,
// the clock and the input ring, and a hand-driven tick that does what the
// clock's tick routine does (position, metronome hooks, one task step).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <chrono>

#include "seq/engine/realtime.h"
#include "seq/song/song.h"

namespace seq::engine::testing {

struct Ev {
    int beat, tick, status, data1, data2;
};

// Every output call as one line "BEAT:TICK KIND BYTES", KIND M (MIDI message),
// R (raw byte), F (FM message), FMOP, SPK.
class LogOutput final : public EngineOutput {
public:
    explicit LogOutput(const song::SongState& state) : state_(state) {}

    std::vector<std::string> lines;
    bool rhythm = false;
    bool with_position = true;

    void midi_message(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) override { msg("M", s, d1, d2); }
    void midi_byte(std::uint8_t b) override { add("R " + hex(b)); }
    void fm_message(std::uint8_t s, std::uint8_t d1, std::uint8_t d2, bool live) override {
        msg(live ? "FL" : "F", s, d1, d2);
    }
    void fm_all_notes_off_channel(int c) override { add("FMOP channel_off " + std::to_string(c)); }
    void fm_release_live() override { add("FMOP release_live"); }
    void fm_all_off() override { add("FMOP all_off"); }
    void fm_drums_off() override { add("FMOP drums_off"); }
    bool fm_rhythm_mode() const override { return rhythm; }
    void fm_reload_program(int c) override { add("FMOP reload_program " + std::to_string(c)); }
    void fm_reload_drums() override { add("FMOP reload_drums"); }
    void speaker_on(std::uint16_t d) override { add("SPK on " + std::to_string(d)); }
    void speaker_off() override { add("SPK off"); }

    static std::string hex(int b) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", b & 0xFF);
        return buf;
    }
    // Lines without their positions.
    std::vector<std::string> bare() const {
        std::vector<std::string> r;
        for (const auto& l : lines) r.push_back(l.substr(l.find(' ') + 1));
        return r;
    }
    void clear() { lines.clear(); }

private:
    void msg(const char* kind, int s, int d1, int d2) {
        std::string l = std::string(kind) + " " + hex(s) + " " + hex(d1);
        if (d2 != 0xFF) l += " " + hex(d2);
        add(l);
    }
    void add(const std::string& l) {
        auto p = state_.transport();
        lines.push_back(std::to_string(p.beat) + ":" + std::to_string(p.tick) + " " + l);
    }
    const song::SongState& state_;
};

class FakeClock final : public EngineClock {
public:
    std::vector<int> tempos;
    std::uint32_t now = 0;
    bool held = true;
    std::uint32_t waited = 0;
    void set_tempo(int t) override { tempos.push_back(t); }
    std::uint32_t elapsed() const override { return now; }
    void release_hold() override { held = false; }
    void wait_units(std::uint32_t u) override { waited += u; now += u; }
    int wakes = 0;
    void wake() override { ++wakes; }
};

class FakeInput final : public InputSource {
public:
    std::deque<InputEntry> ring;
    bool overflow = false;
    bool flag = false;
    // Keeps refilling itself: a reader faster than the engine.
    bool flood = false;

    void push(std::initializer_list<int> bytes, std::int32_t beat = 0, int tick = 0) {
        for (int b : bytes)
            ring.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(tick), beat});
        flag = true;
    }
    bool take(InputEntry& e) override {
        if (overflow) return false;
        if (flood) {
            e = {0xF8, 0, 0};  // MIDI clock: handled, never echoed
            ++taken;
            return true;
        }
        if (ring.empty()) return false;
        e = ring.front();
        ring.pop_front();
        ++taken;
        return true;
    }
    bool overflowed() const override { return overflow; }
    bool pending() const override { return flood || flag; }
    void clear_pending() override { flag = false; }
    long taken = 0;
};

inline std::unique_ptr<song::Song> make_song() {
    auto song = std::make_unique<song::Song>();
    EXPECT_TRUE(song->pool.pool_create(song::DEFAULT_FREE_BYTES));
    EXPECT_TRUE(song->init_slots());
    return song;
}

// A track of `beats` beats on the shown channel (0 = any, 17..32 FM) with events.
inline void fill_track(song::Song& song, int slot, int beats, const std::vector<Ev>& events, int shown = 1) {
    ASSERT_TRUE(song.create_track(beats, slot));
    song::set_shown_channel(song.slots[slot], shown);
    for (const Ev& e : events)
        ASSERT_NE(song.insert_event(e.beat, e.tick, e.status, e.data1, e.data2, slot, nullptr, true), nullptr)
            << "beat " << e.beat << " tick " << e.tick;
}

// A timer thread for the duration of a scope: steps the task every 100 us, so
// foreground services that wait for the task can be called meanwhile.
class Stepping {
public:
    explicit Stepping(clock::TimerTask& task)
        : thread_([this, &task] {
              while (!stop_.load()) {
                  task.step();
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
          }) {}
    ~Stepping() {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class EngineBench : public ::testing::Test {
protected:
    std::unique_ptr<song::Song> owner = make_song();
    song::Song& song = *owner;
    LogOutput out{song.state};
    FakeClock clock;
    FakeInput input;
    Realtime rt{song, out, clock, input};

    // Starts a pass at `start` (count-downs: negative) as the pass loop does:
    // PlayList, position one tick before (start, 0), engine set up.
    void start_pass(std::int32_t start, int solo = -1) {
        song.build_playlist(start, solo);
        song.state.pass_mode = song::PASS_PLAY;
        song.state.set_transport(start - 1, song::TICKS_PER_BEAT - 1);
        rt.playback.begin();
        rt.playback.step();  // the first resume: set-up, hold released
        ASSERT_FALSE(clock.held);
    }
    void stop_pass() {
        rt.playback.end();
        song.state.pass_mode = song::PASS_IDLE;
    }
    // One play tick: the position moves, the metronome hooks run, one step.
    void tick() {
        auto p = song.state.transport();
        if (++p.tick == song::TICKS_PER_BEAT) {
            p.tick = 0;
            ++p.beat;
        }
        song.state.set_transport(p.beat, p.tick);
        if (p.tick == 1) {
            rt.metronome.click(p.beat);
            rt.metronome.blink_on();
        }
        if (p.tick == 4) rt.metronome.speaker_off();
        if (p.tick == 48) rt.metronome.blink_off();
        rt.playback.step();
    }
    // Ticks until the position is (beat, tick).
    void run_to(std::int32_t beat, int t) {
        while (song.state.transport().absolute() < std::int64_t(beat) * song::TICKS_PER_BEAT + t) tick();
    }
    // Idle task: begin and n steps.
    void start_idle() { rt.idle.begin(); }
    void idle_steps(int n) {
        for (int i = 0; i < n; ++i) rt.idle.step();
    }
};

}  // namespace seq::engine::testing
