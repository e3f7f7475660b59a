#pragma once
// The metronome: a click at tick 1 of every beat of a pass, and the beat mark
// that blinks on screen.
//
// The tick routine calls these on the timer thread (through EngineHooks). In
// speaker mode the click is the speaker switched on at tick 1 with the bar or
// beat divisor and off at tick 4; in MIDI mode it is a click request that the
// engine serves in the same tick (note-on and note-off on the METROMIDI
// channel, to the FM driver when metro_bank is set). A beat is the first of its
// measure when beat mod beats-per-measure is 0, count-down beats included.

#include <atomic>
#include <cstdint>

#include "seq/engine/output.h"
#include "seq/engine/settings.h"

namespace seq::engine {

class Playback;

// Blink request states: the tick routine raises show and hide, the display
// takes them.
enum class Blink : std::uint8_t { none = 0, show = 1, shown = 2, hide = 3 };

class Metronome {
public:
    Metronome(const RealtimeSettings& settings, EngineOutput& out, Playback& playback)
        : settings_(settings), out_(out), playback_(playback) {}

    // --- timer thread (play mode) ---
    void click(std::int32_t beat);  // tick 1
    void speaker_off();             // tick 4
    void blink_on();                // tick 1
    void blink_off();               // tick 48

    // --- foreground ---
    // The display's side of the blink: show / hide once per request, else none.
    Blink take_blink();
    // True when the speaker sounded during this pass (the pass end switches it
    // off for good).
    bool speaker_used() const { return speaker_used_.load(std::memory_order_acquire); }
    // The pass is over: silence the speaker if the metronome used it, and
    // take the beat mark off the time field. Call with no task running.
    void pass_ended();

private:
    const RealtimeSettings& settings_;
    EngineOutput& out_;
    Playback& playback_;
    bool speaker_sounding_ = false;  // timer thread
    std::atomic<bool> speaker_used_{false};
    std::atomic<Blink> blink_{Blink::none};
};

}  // namespace seq::engine
