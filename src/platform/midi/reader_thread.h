#pragma once
// The input thread of the fd-based devices (raw, ALSA): sleeps in poll() on the
// device's descriptors and on a wake-up eventfd, and calls the device's read
// handler whenever input is ready. Never spins: an ended stream ends the thread.

#include <poll.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::midi {

class ReaderThread {
public:
    // Called on the reader thread with the polled descriptors (revents filled in).
    // Returns false when the input has ended (hang-up, error): the thread stops.
    using ReadyFn = std::function<bool(std::vector<pollfd>& fds)>;

    ReaderThread() = default;
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;
    ~ReaderThread() { stop(); }

    // Starts the thread (stopping a previous one first).
    bool start(std::vector<pollfd> fds, ReadyFn on_ready, std::string& error);
    // Wakes the thread and joins it; when it returns, on_ready is not running.
    void stop();

private:
    int wake_fd_ = -1;
    std::thread thread_;
};

}  // namespace platform::midi
