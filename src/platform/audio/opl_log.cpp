/*
 * Writes a stamped text line for each register write while the file is open, then hands the write
 * to the next chip either way.
 */
#include "platform/audio/opl_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/clock/time_base.h"

namespace platform::audio {
namespace {
constexpr std::uint64_t FLUSH_INTERVAL_US = 100000;  // a killed program loses at most this much
}

LogChip::LogChip(const std::string& path, OplChip& next) : next_(next) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error_ = "Cannot create OPL log " + path + ": " + std::strerror(errno);
}

LogChip::~LogChip() {
    if (file_) std::fclose(file_);
}

void LogChip::write(std::uint8_t reg, std::uint8_t value) {
    if (file_) {
        std::uint64_t now = platform::clock::now_us();
        std::fprintf(file_, "%" PRIu64 " %02X %02X\n", now, reg, value);
        // One clock reading serves the line and this test: after a flush at 250000, the next comes
        // with the first write at 350000 or later.
        if (now - last_flush_us_ >= FLUSH_INTERVAL_US) {
            std::fflush(file_);
            last_flush_us_ = now;
        }
    }
    next_.write(reg, value);
}

void LogChip::flush() {
    if (file_) std::fflush(file_);
}

}  // namespace platform::audio
