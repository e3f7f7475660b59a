#pragma once
// Keys typed on the terminal: bytes read from the input descriptor, decoded.
//
// The descriptor is read without blocking; waits sleep in poll() until a byte
// arrives, the caller's timeout passes or a pending Esc times out. When the
// terminal goes away (end of file, a hang-up), the source ends.

#include <cstdint>

#include "platform/term/key_decoder.h"
#include "shared/screen/key_source.h"

namespace platform::term {

class TerminalKeySource : public shared::screen::KeySource {
public:
    TerminalKeySource(int fd, DecoderOptions options);

    bool key_ready() override;
    shared::screen::KeyCode take_key() override;
    bool wait_for_key(int timeout_ms) override;
    bool ended() const override { return hung_up_ && !decoder_.has_key() && !decoder_.pending(); }

private:
    // Reads what is there (waiting up to timeout_ms for the first byte).
    void pump(int timeout_ms);

    int fd_;
    KeyDecoder decoder_;
    bool hung_up_ = false;
};

// Milliseconds on the monotonic clock.
std::int64_t monotonic_ms();

}  // namespace platform::term
