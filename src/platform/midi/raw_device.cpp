// raw:PATH — the exact wire bytes on a byte-stream device: a raw MIDI device
// (/dev/snd/midiC1D0), a pseudo-terminal or serial line (set to raw mode), or a
// FIFO (output only: reading it back would return our own bytes). A regular file
// is refused: a mistyped name must not overwrite a song (log:PATH records).

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/midi/backends.h"
#include "platform/midi/crash_silence.h"
#include "platform/midi/fd_write.h"
#include "platform/midi/reader_thread.h"

namespace platform::midi {
namespace {

class RawDevice final : public MidiDevice {
public:
    RawDevice(std::string path, int fd, bool readable) : MidiDevice(MidiBackend::raw, "raw"), path_(std::move(path)), fd_(fd), readable_(readable) {
        is_tty_ = tcgetattr(fd_, &saved_) == 0;
        if (is_tty_) {
            termios raw = saved_;
            cfmakeraw(&raw);
            tcsetattr(fd_, TCSANOW, &raw);
        }
        arm_crash_silence(fd_, silence_wire_bytes());
    }

    ~RawDevice() override {
        reader_.stop();
        disarm_crash_silence(fd_);
        if (is_tty_) tcsetattr(fd_, TCSANOW, &saved_);
        ::close(fd_);
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard lock(write_mutex_);
        if (failed()) return false;
        std::string error;
        if (write_all_bounded(fd_, bytes, count, kStuckWriteMs, error)) return true;
        set_failure(path_ + ": " + error);
        return false;
    }

    bool start_input(InputSink& sink) override {
        clear_failure();
        if (!readable_) return true;
        InputSink* target = &sink;
        const int fd = fd_;
        std::string error;
        bool ok = reader_.start({{fd_, POLLIN, 0}}, [fd, target](std::vector<pollfd>& fds) {
            std::uint8_t buffer[512];
            for (;;) {
                ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    for (ssize_t i = 0; i < n; ++i) target->on_midi_byte(buffer[i]);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0 || (fds[0].revents & POLLIN);
                return false;  // end of stream or a read error (the other side of a pty closed)
            }
        }, error);
        if (!ok) set_failure(error);
        return ok;
    }

    void stop_input() override { reader_.stop(); }
    bool has_input() const override { return readable_; }
    std::string describe() const override { return "raw " + path_; }

private:
    std::string path_;
    int fd_;
    bool readable_;
    bool is_tty_ = false;
    termios saved_{};
    std::mutex write_mutex_;
    ReaderThread reader_;
};

}  // namespace

std::unique_ptr<MidiDevice> open_raw_device(const std::string& path, std::string& error) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open MIDI device " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    bool readable = false;
    if (S_ISFIFO(st.st_mode)) {
        // Read-write so the open never waits for, nor fails without, a reader.
        fd = ::open(path.c_str(), O_RDWR | flags);
    } else if (S_ISREG(st.st_mode)) {
        error = path + " is a file, not a MIDI device (log:PATH writes a log)";
        return nullptr;
    } else if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
    } else {
        fd = ::open(path.c_str(), O_RDWR | flags);
        readable = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EINVAL)) fd = ::open(path.c_str(), O_WRONLY | flags);
    }
    if (fd < 0) {
        error = "cannot open MIDI device " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<RawDevice>(path, fd, readable);
}

}  // namespace platform::midi
