#pragma once
// IdleTask: the timer task whenever no pass runs (idle and disk modes).
//
// Each step: live input (thru to the current track, played notes, learn
// latches, sysex capture) within a budget, the foreground's message and thru
// release requests, and the preview note of the Note view's audible cursor.
// The budget: INPUT_BUDGET units per tick, an echoed message costing
// MESSAGE_COST and a captured sysex byte SYSEX_COST, i.e. 10 messages or 26
// sysex bytes a tick; the rest waits in the ring for the next tick.
//
// Quiet (the clock may sleep across idle ticks) when the ring is empty, no
// request waits, no preview sounds (its length is counted in steps) and no
// input came for QUIET_AFTER_INPUT steps: while the musician plays, and while
// the MIDI flash (0.1 s on the elapsed counter) is lit, the clock keeps its
// full rate.

#include <atomic>
#include <cstdint>

#include "seq/engine/live_input.h"
#include "seq/engine/output.h"
#include "seq/engine/requests.h"
#include "seq/clock/clock_task.h"

namespace seq::engine {

// A note the foreground wants heard for a while (idle ticks). Filled by the
// foreground, then `requested` raised; the idle task takes it.
struct PreviewRequest {
    std::atomic<bool> requested{false};
    std::uint8_t port = 0;  // 0 MIDI, 1 FM
    std::uint8_t channel = 0;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint8_t release_velocity = 64;
    std::uint32_t duration = 0;  // idle ticks
};

// Arming of the sysex capture, served by the idle task (or directly).
struct CaptureRequest {
    std::atomic<bool> pending{false};
    std::uint8_t* destination = nullptr;  // null: capture off
    std::size_t limit = 0;
};

class IdleTask final : public clock::TimerTask {
public:
    static constexpr int INPUT_BUDGET = 260;
    static constexpr int MESSAGE_COST = 26;
    static constexpr int SYSEX_COST = 10;
    static constexpr std::uint32_t QUIET_AFTER_INPUT = 92;  // a quarter second of idle ticks

    IdleTask(LiveInput& live, Requests& requests, EngineOutput& out, InputSource& input)
        : live_(live), requests_(requests), out_(out), input_(input) {}

    void begin() override;
    void step() override;
    // Between ticks: what arrived, and what the foreground asked for, which
    // it waits for (a message to send, a capture to arm) at once.
    void input_step() override {
        take_arrivals();
        if (serve_requests()) requests_.acknowledge();
    }
    void end() override;
    bool quiet() const override;

    PreviewRequest& preview() { return preview_; }
    CaptureRequest& capture_request() { return capture_; }
    // Leaving play mode: a preview not yet taken is forgotten.
    void clear_preview();
    bool preview_sounding() const { return sounding_.load(std::memory_order_acquire); }

    // Applies an armed capture (idle task, or the foreground while no task runs).
    void apply_capture();

private:
    void take_input();
    void take_arrivals();
    bool serve_requests();
    void serve_preview();
    void preview_send(bool on, std::uint8_t key, std::uint8_t velocity);

    LiveInput& live_;
    Requests& requests_;
    EngineOutput& out_;
    InputSource& input_;
    PreviewRequest preview_;
    CaptureRequest capture_;

    // The sounding preview (timer thread; the flag is read by the foreground).
    std::atomic<bool> sounding_{false};
    std::uint8_t port_ = 0, channel_ = 0, key_ = 0, release_ = 0;
    std::uint32_t countdown_ = 0;
    std::uint32_t steps_since_input_ = 0;  // saturates at QUIET_AFTER_INPUT
};

}  // namespace seq::engine
