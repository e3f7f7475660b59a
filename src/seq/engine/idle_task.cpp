/*
 * Does the engine's work between passes in small steps: it takes arrived input, serves posted
 * requests, then runs the preview note. begin() and end() bracket the steps by publishing who
 * serves requests. Requests and previews arrive through atomic flags that are cleared once their
 * data has been used. quiet() reports when no such work is left.
 */
#include "seq/engine/idle_task.h"

#include "seq/engine/playback.h"

namespace seq::engine {

void IdleTask::begin() {
    steps_since_input_ = 0;
    // The new state is stored before the acknowledge, so whoever reacts to the acknowledge already
    // finds it.
    requests_.serving.store(Serving::idle, std::memory_order_release);
    requests_.acknowledge();
}

void IdleTask::end() {
    requests_.serving.store(Serving::none, std::memory_order_release);
    requests_.acknowledge();
}

void IdleTask::step() {
    take_input();
    bool served = serve_requests();
    serve_preview();
    // Comes after the whole step and only when a request was served; a preview alone is not
    // acknowledged.
    if (served) requests_.acknowledge();
}

bool IdleTask::quiet() const {
    return steps_since_input_ >= QUIET_AFTER_INPUT && !input_.pending() &&
           !sounding_.load(std::memory_order_relaxed) && !preview_.requested.load(std::memory_order_acquire) &&
           !capture_.pending.load(std::memory_order_acquire) &&
           requests_.message_flags.load(std::memory_order_acquire) == 0 &&
           !requests_.thru_release_pending.load(std::memory_order_acquire);
}

void IdleTask::take_input() {
    if (steps_since_input_ < QUIET_AFTER_INPUT) ++steps_since_input_;
    take_arrivals();
}

void IdleTask::take_arrivals() {
    if (input_.overflowed()) return;
    int budget = INPUT_BUDGET;
    InputEntry e;
    // The budget bounds one step's work: input is charged by what it caused, and a long burst is
    // spread over several steps.
    while (budget > 0 && input_.take(e)) {
        steps_since_input_ = 0;
        switch (live_.take_idle(e)) {
        case LiveInput::Cost::message: budget -= MESSAGE_COST; break;
        case LiveInput::Cost::sysex_byte: budget -= SYSEX_COST; break;
        case LiveInput::Cost::none: break;
        }
    }
    // Budget left over means the ring ran empty. Otherwise the pending flag stays set, which keeps
    // quiet() false until a later step takes the rest.
    if (budget > 0) input_.clear_pending();
}

bool IdleTask::serve_requests() {
    bool served = serve_posted_message(requests_, out_, live_, nullptr);
    if (serve_thru_release(requests_, live_)) served = true;
    if (capture_.pending.load(std::memory_order_acquire)) {
        apply_capture();
        served = true;
    }
    return served;
}

void IdleTask::apply_capture() {
    SysexCapture& c = live_.capture();
    // The destination is withdrawn first and the new one stored last with release order, so a
    // reader that acquires it also sees the zeroed counts and the new limit.
    c.destination.store(nullptr, std::memory_order_release);
    c.state.store(SysexCapture::off, std::memory_order_relaxed);
    c.count.store(0, std::memory_order_relaxed);
    c.messages.store(0, std::memory_order_relaxed);
    c.limit.store(capture_.limit, std::memory_order_relaxed);
    c.destination.store(capture_.destination, std::memory_order_release);
    capture_.pending.store(false, std::memory_order_release);
}

void IdleTask::preview_send(bool on, std::uint8_t key, std::uint8_t velocity) {
    auto status = static_cast<std::uint8_t>((on ? 0x90 : 0x80) | (channel_ & 0x0F));
    if (port_ == 1)
        out_.fm_message(status, key, velocity, true);
    else
        out_.midi_message(status, key, velocity);
    live_.note_activity();
}

void IdleTask::serve_preview() {
    // The count is in steps: a duration of 3 sends the note-off in the third step after the
    // note-on.
    if (sounding_.load(std::memory_order_relaxed)) {
        if (countdown_ > 0) --countdown_;
        if (countdown_ == 0) {
            preview_send(false, key_, release_);
            sounding_.store(false, std::memory_order_release);
        }
    }
    if (!preview_.requested.load(std::memory_order_acquire)) return;
    // Must precede the assignments below, as the note-off needs the old note's port, channel and
    // key.
    if (sounding_.load(std::memory_order_relaxed)) preview_send(false, key_, 127);
    port_ = preview_.port;
    channel_ = preview_.channel;
    key_ = static_cast<std::uint8_t>(preview_.key & 0x7F);
    release_ = static_cast<std::uint8_t>(preview_.release_velocity & 0x7F);
    countdown_ = preview_.duration;
    preview_send(true, key_, static_cast<std::uint8_t>(preview_.velocity & 0x7F));
    sounding_.store(true, std::memory_order_release);
    // Cleared last, once the request's fields have been read, so that they can be filled again.
    preview_.requested.store(false, std::memory_order_release);
}

// A preview still sounding keeps its count-down: the idle task that follows
// the pass ends it with its note-off instead of leaving it hanging.
void IdleTask::clear_preview() { preview_.requested.store(false, std::memory_order_release); }

}  // namespace seq::engine
