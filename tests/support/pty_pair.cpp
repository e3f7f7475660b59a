/*
 * Holds the master end of a pseudo-terminal and gives tests timed reads and checked writes on it.
 * The path is set only after the pair was opened, granted and unlocked, so an empty path marks
 * failure.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace kolm_test {

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
}

PtyPair::~PtyPair() { close_master(); }

void PtyPair::close_master() {
    if (master_ >= 0) ::close(master_);
    // Marks the end as closed, so the destructor does not close it a second time.
    master_ = -1;
}

void PtyPair::make_raw() {
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
}

PtyPair::Bytes PtyPair::read_bytes(std::size_t count, int timeout_ms) {
    Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        // Waits in slices of 50 ms, so the deadline is checked even when nothing comes.
        if (poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // One read takes up to 256 bytes, so the result can be longer than `count`.
        if (n > 0) out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void PtyPair::send(const Bytes& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

}  // namespace kolm_test
