#pragma once
// The OPL register log: one line per register write, "MICROSECONDS REG VALUE"
// (register and value as two hex digits each, time from the suite's time base),
// passed on to another chip so the log is written whatever the audio output.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio/opl_chip.h"

namespace platform::audio {

class LogChip final : public OplChip {
public:
    // Opens (truncates) path. On failure error() says why and writes only pass on.
    LogChip(const std::string& path, OplChip& next);
    ~LogChip() override;
    LogChip(const LogChip&) = delete;
    LogChip& operator=(const LogChip&) = delete;

    void write(std::uint8_t reg, std::uint8_t value) override;
    void flush();

    bool is_open() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    OplChip& next_;
    std::string error_;
    std::uint64_t last_flush_us_ = 0;
};

}  // namespace platform::audio
