/*
 * Runs a device's read handler on its own thread, woken by poll(). start() makes an eventfd and
 * adds it to the device's descriptors; stop() writes to it to break the endless wait, then joins.
 */
#include "platform/midi/reader_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::midi {

bool ReaderThread::start(std::vector<pollfd> fds, ReadyFn on_ready, std::string& error) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    stop();
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) {
        error = std::string("cannot create the input wake-up: ") + std::strerror(errno);
        return false;
    }
    const int wake = wake_fd_;
    thread_ = std::thread([wake, fds = std::move(fds), on_ready = std::move(on_ready)]() mutable {
        std::vector<pollfd> all = fds;
        // Last place, so all.back() is the wake-up and the other indexes match `fds`.
        all.push_back({wake, POLLIN, 0});
        for (;;) {
            for (auto& p : all) p.revents = 0;
            int n = poll(all.data(), all.size(), -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Tested before the handler, so a stop wins over waiting input.
            if (all.back().revents) return;  // stop() asked
            for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
            if (!on_ready(fds)) return;
        }
    });
    return true;
}

// Joins before closing, as the thread still polls the eventfd. Never call it from on_ready: a
// thread cannot join itself.
void ReaderThread::stop() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        ssize_t r = ::write(wake_fd_, &one, sizeof one);
        (void)r;
        thread_.join();
    }
    if (wake_fd_ >= 0) {
        ::close(wake_fd_);
        wake_fd_ = -1;
    }
}

}  // namespace platform::midi
