/*
 * Sends a buffer with repeated write() calls and sleeps in poll() while the descriptor is full.
 * The deadline restarts with each piece accepted, so a slow device may take far longer than
 * stuck_ms in total. After a failure, part of the buffer may already have gone out, and the caller
 * is not told how much.
 */
#include "platform/midi/fd_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::midi {

bool write_all_bounded(int fd, const std::uint8_t* bytes, std::size_t count, int stuck_ms, std::string& error) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(stuck_ms);
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            deadline = clock::now() + std::chrono::milliseconds(stuck_ms);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = std::string("write failed: ") + std::strerror(errno);
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            error = "device does not take any more data (nobody reading?)";
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        // The cast drops fractions: with 4.7 ms left, left is 4, and waiting 5 avoids waking just
        // before the deadline.
        int r = poll(&p, 1, static_cast<int>(left) + 1);
        if (r < 0 && errno != EINTR) {
            error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
            error = "device reports an error";
            return false;
        }
    }
    return true;
}

}  // namespace platform::midi
