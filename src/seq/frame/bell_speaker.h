#pragma once
// The PC speaker where no sound goes out: each click asks for the terminal
// bell, which the presenter rings at its next frame. The bell has no pitch and
// no length, so the divisor and speaker_off do not matter. Called on the timer
// thread; asking is one atomic store.

#include <cstdint>

#include "platform/audio/opl_chip.h"
#include "platform/term/term_session.h"

namespace seq::frame {

class BellSpeaker final : public platform::audio::Speaker {
public:
    explicit BellSpeaker(platform::term::TermSession& term) : term_(term) {}
    void speaker_on(std::uint16_t) override { term_.request_bell(); }
    void speaker_off() override {}

private:
    platform::term::TermSession& term_;
};

}  // namespace seq::frame
