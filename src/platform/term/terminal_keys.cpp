/*
 * Turns bytes read from a descriptor into key codes. pump() polls, reads and feeds the decoder
 * with the current time, then lets it expire overdue input; key_ready() and take_key() pump
 * without waiting, while wait_for_key() sleeps inside pump() between checks. hung_up_ stays set
 * once it is set, and the source counts as ended when the decoder has been emptied as well.
 */
#include "platform/term/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform::term {

using shared::screen::KeyCode;
using shared::screen::NO_KEY;
using shared::screen::NO_MORE_KEYS;

std::int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TerminalKeySource::TerminalKeySource(int fd, DecoderOptions options) : fd_(fd), decoder_(options) {}

void TerminalKeySource::pump(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    int waited = timeout_ms;
    while (!hung_up_ && poll(&p, 1, waited) > 0) {
        waited = 0;  // after the first byte take the rest of a burst without waiting
        // POLLIN is tested first, so bytes that arrive together with a hang-up are still read.
        if (!(p.revents & POLLIN)) {
            hung_up_ = true;  // POLLHUP, POLLERR, POLLNVAL alone
            break;
        }
        char buf[256];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), monotonic_ms());
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            hung_up_ = true;
        }
    }
    decoder_.expire(monotonic_ms());
    if (hung_up_) decoder_.flush();
}

bool TerminalKeySource::key_ready() {
    if (!decoder_.has_key()) pump(0);
    return decoder_.has_key();
}

KeyCode TerminalKeySource::take_key() {
    if (key_ready()) return decoder_.pop_key();
    return ended() ? NO_MORE_KEYS : NO_KEY;
}

bool TerminalKeySource::wait_for_key(int timeout_ms) {
    const std::int64_t start = monotonic_ms();
    for (;;) {
        if (key_ready()) return true;
        if (ended()) return false;
        std::int64_t now = monotonic_ms();
        std::int64_t wait = timeout_ms < 0 ? -1 : start + timeout_ms - now;
        if (timeout_ms >= 0 && wait <= 0) return false;
        std::int64_t esc = decoder_.deadline();
        if (esc >= 0) {
            std::int64_t left = esc - now;
            if (left < 0) left = 0;
            // One millisecond past the deadline, so the clock has moved beyond it when pump()
            // calls expire(): 50 ms left gives a wait of 51, still within the caller's limit.
            if (wait < 0 || left < wait) wait = left + 1;
        }
        pump(static_cast<int>(wait));
    }
}

}  // namespace platform::term
