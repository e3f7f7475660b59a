// log:PATH — one line per write, as the program handed it to the device:
//   MICROSECONDS BEAT:TICK HEX HEX...
// Microseconds from the suite's time base (the OPL log uses the same), the song
// position from the source the program registered (0:0 without one), every byte
// as two upper-case hex digits. A message sent under running status is logged
// with its full status byte, so every line reads on its own. Each line goes out
// with one write(2), so a crash loses no line that was written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>

#include "platform/clock/time_base.h"
#include "platform/midi/backends.h"
#include "platform/midi/crash_silence.h"
#include "platform/midi/fd_write.h"

namespace platform::midi {
namespace {

class LogDevice final : public MidiDevice {
public:
    LogDevice(std::string path, int fd) : MidiDevice(MidiBackend::log, "log"), path_(std::move(path)), fd_(fd) {
        line_.reserve(256);
        arm_crash_silence(fd_, silence_log_bytes());
    }
    ~LogDevice() override {
        disarm_crash_silence(fd_);
        ::close(fd_);
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (count == 0) return true;
        std::lock_guard lock(mutex_);
        if (failed()) return false;
        std::pair<int, int> position{0, 0};
        if (position_) position = position_();
        format_line(platform::clock::now_us(), position, bytes, count);
        follow_running_status(bytes, count);
        std::string error;
        if (write_all_bounded(fd_, reinterpret_cast<const std::uint8_t*>(line_.data()), line_.size(), kStuckWriteMs, error))
            return true;
        set_failure(path_ + ": " + error);
        return false;
    }

    bool start_input(InputSink&) override {
        clear_failure();
        return true;
    }
    void stop_input() override {}
    bool has_input() const override { return false; }
    void set_position_source(PositionSource source) override {
        std::lock_guard lock(mutex_);
        position_ = std::move(source);
    }
    std::string describe() const override { return "log " + path_; }

private:
    void format_line(std::uint64_t us, std::pair<int, int> position, const std::uint8_t* bytes, std::size_t count) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        char number[24];
        line_.clear();
        line_.append(number, std::to_chars(number, number + sizeof number, us).ptr);
        line_ += ' ';
        line_.append(number, std::to_chars(number, number + sizeof number, position.first).ptr);
        line_ += ':';
        line_.append(number, std::to_chars(number, number + sizeof number, position.second).ptr);
        auto hex = [this](std::uint8_t b) {
            line_ += ' ';
            line_ += kHex[b >> 4];
            line_ += kHex[b & 0x0F];
        };
        if (bytes[0] < 0x80 && running_ != 0) hex(running_);
        for (std::size_t i = 0; i < count; ++i) hex(bytes[i]);
        line_ += '\n';
    }

    // The wire's running status: channel statuses set it, system-common and
    // sysex bytes cancel it, real-time bytes leave it.
    void follow_running_status(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = bytes[i];
            if (b >= 0x80 && b < 0xF0) running_ = b;
            else if (b >= 0xF0 && b < 0xF8) running_ = 0;
        }
    }

    std::string path_;
    int fd_;
    std::uint8_t running_ = 0;
    std::mutex mutex_;
    PositionSource position_;
    std::string line_;
};

}  // namespace

std::unique_ptr<MidiDevice> open_log_device(const std::string& path, std::string& error) {
    // Never wait for a reader of a FIFO: open it read-write, non-blocking.
    struct stat st{};
    const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    int fd = fifo ? ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)
                  : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create MIDI log " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<LogDevice>(path, fd);
}

}  // namespace platform::midi
