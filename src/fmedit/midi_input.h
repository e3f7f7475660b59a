#pragma once
// The editor's MIDI input: bytes from the port's ring, one at a time, into
// messages to play on the test channel and to echo on the thru channel.
//
// The parser never waits: a message half received stays here until its other
// bytes come, while the editor goes on reading keys. Running status is kept, so
// a keyboard that sends it plays every note. Real-time bytes (0xF8..0xFF) pass
// through whole wherever they fall; system common messages and sysex bytes are
// passed on as they stand and cancel the running status.

#include <cstdint>

namespace fmedit {

struct MidiInputMessage {
    std::uint8_t bytes[3] = {};
    int length = 0;         // 1..3
    bool channel = false;   // a channel message (bytes[0] 0x80..0xEF)
    // Note-off, note-on and control change: what the editor plays.
    bool playable() const {
        const int type = bytes[0] & 0xF0;
        return channel && (type == 0x80 || type == 0x90 || type == 0xB0);
    }
};

class MidiInputParser {
public:
    // Takes one byte; true when it completes a message (or passes one byte on).
    bool feed(std::uint8_t byte, MidiInputMessage& out);
    // A message is waiting for its data bytes.
    bool pending() const { return have_ > 0; }

private:
    std::uint8_t status_ = 0;  // the running status; 0: none
    std::uint8_t data_[2] = {};
    int have_ = 0;             // data bytes received of the current message
    int system_need_ = 0;      // data bytes a system common message still takes
    bool sysex_ = false;
};

// Data bytes a channel status takes: 1 for program change and aftertouch, else 2.
int channel_data_bytes(std::uint8_t status);

}  // namespace fmedit
