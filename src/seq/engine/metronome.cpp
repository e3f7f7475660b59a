/*
 * Marks each beat by a click, either straight on the speaker or as a kind (2 first of the measure,
 * 1 other) left with Playback, and by a blink. The blink passes between timer thread and display
 * through one atomic that runs none, show, shown, hide and back to none.
 */
#include "seq/engine/metronome.h"

#include "seq/engine/playback.h"

namespace seq::engine {

void Metronome::click(std::int32_t beat) {
    if (!settings_.metronome_on()) return;
    int per_measure = settings_.beats_per_measure.load(std::memory_order_relaxed);
    // With 4 beats, -4, 0 and 4 leave 0 and -3 leaves -3, so count-down beats work; the test above
    // 0 prevents a division by zero.
    bool first = per_measure > 0 && beat % per_measure == 0;
    if (settings_.metronome_midi()) {
        playback_.request_click(first ? 2 : 1);
        return;
    }
    out_.speaker_on(first ? settings_.bar_divisor.load(std::memory_order_relaxed)
                          : settings_.beat_divisor.load(std::memory_order_relaxed));
    speaker_sounding_ = true;
    speaker_used_.store(true, std::memory_order_release);
}

void Metronome::speaker_off() {
    if (!speaker_sounding_) return;
    out_.speaker_off();
    speaker_sounding_ = false;
}

void Metronome::blink_on() { blink_.store(Blink::show, std::memory_order_release); }
void Metronome::blink_off() { blink_.store(Blink::hide, std::memory_order_release); }

Blink Metronome::take_blink() {
    Blink b = blink_.load(std::memory_order_acquire);
    // If the timer thread has replaced show by hide meanwhile, the failed exchange loads hide into
    // b and the next line takes it.
    if (b == Blink::show && blink_.compare_exchange_strong(b, Blink::shown)) return Blink::show;
    if (b == Blink::hide && blink_.compare_exchange_strong(b, Blink::none)) return Blink::hide;
    return Blink::none;
}

void Metronome::pass_ended() {
    if (speaker_used_.exchange(false, std::memory_order_acq_rel)) out_.speaker_off();
    speaker_sounding_ = false;
    // A pass stopped between tick 1 and tick 48 never asked to hide the beat
    // mark: the display takes it away now, and one not yet shown is dropped.
    const Blink b = blink_.load(std::memory_order_acquire);
    if (b == Blink::shown) blink_.store(Blink::hide, std::memory_order_release);
    if (b == Blink::show) blink_.store(Blink::none, std::memory_order_release);
}

}  // namespace seq::engine
