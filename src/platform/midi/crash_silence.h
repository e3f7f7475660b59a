#pragma once
// Notes off after a crash, where the device allows it from a signal handler.
//
// A raw device and the log device write to a plain file descriptor, so a
// handler of SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT can still silence
// every channel with write(): the descriptor and the bytes are kept in static
// storage when the device opens, and the handler writes them, then hands the
// signal on to the handler installed before it (the terminal restore) or to
// the default action. The ALSA sequencer and JACK need their libraries, which
// a signal handler must not call: a crash can leave their notes sounding.

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::midi {

// The bytes that silence all 16 channels (sustain off, all notes off), as
// the wire carries them, and as log lines ("0 0:0 B0 40 00" ...).
std::span<const std::uint8_t> silence_wire_bytes();
std::span<const std::uint8_t> silence_log_bytes();

// The device that a crash silences; the handlers are installed on the first
// call. One device at a time; disarm when it closes.
void arm_crash_silence(int fd, std::span<const std::uint8_t> bytes);
void disarm_crash_silence(int fd);

}  // namespace platform::midi
