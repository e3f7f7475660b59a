// The far end of a pseudo-terminal that stands for a MIDI cable: the program
// opens the near end as raw:PATH; a thread here records every byte that comes
// out with its arrival time, and the test writes bytes in as a keyboard would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kolm_integration {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline std::string hex(const Bytes& bytes) {
    std::string s;
    char b[4];
    for (std::uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02X", x);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

struct Arrival {
    std::uint8_t byte;
    Clock::time_point at;
};

class PtyPeer {
public:
    PtyPeer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        path_ = ptsname(master_);
        reader_ = std::thread([this] { read_loop(); });
    }
    ~PtyPeer() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string spec() const { return "raw:" + path_; }

    void send(const Bytes& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Waits until `count` bytes have arrived (or the timeout) and returns what did.
    std::vector<Arrival> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                if (arrived_.size() >= count) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return arrivals();
    }
    // What has arrived after a quiet moment: nothing more is on its way.
    // The quiet window is long enough for a loaded machine (two cores, sanitizers).
    std::vector<Arrival> settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(250)) {
        std::size_t seen = SIZE_MAX;
        for (;;) {
            std::this_thread::sleep_for(quiet);
            std::lock_guard lock(mutex_);
            if (arrived_.size() == seen) return arrived_;
            seen = arrived_.size();
        }
    }
    std::vector<Arrival> arrivals() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    static Bytes bytes_of(const std::vector<Arrival>& a) {
        Bytes b;
        for (const auto& x : a) b.push_back(x.byte);
        return b;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        arrived_.clear();
    }
    // The cable is pulled: the far end closes.
    void hang_up() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    void read_loop() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            const auto now = Clock::now();
            if (n <= 0) {
                // The near end is not open yet (or closed again): nothing to read.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) arrived_.push_back({buffer[i], now});
        }
    }

    int master_ = -1;
    std::string path_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Arrival> arrived_;
};

}  // namespace kolm_integration
