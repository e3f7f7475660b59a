#include "fmedit/midi_input.h"

namespace fmedit {

int channel_data_bytes(std::uint8_t status) {
    const int type = status & 0xF0;
    return type == 0xC0 || type == 0xD0 ? 1 : 2;
}

bool MidiInputParser::feed(std::uint8_t byte, MidiInputMessage& out) {
    out = MidiInputMessage{};
    if (byte >= 0xF8) {  // real time: alone, the message around it goes on
        out.bytes[0] = byte;
        out.length = 1;
        return true;
    }
    if (byte >= 0xF0) {
        status_ = 0;
        have_ = 0;
        sysex_ = byte == 0xF0;
        // Song position takes two data bytes, MTC quarter frame and song select one.
        system_need_ = byte == 0xF2 ? 2 : (byte == 0xF1 || byte == 0xF3) ? 1 : 0;
        out.bytes[0] = byte;
        out.length = 1;
        return true;
    }
    if (byte >= 0x80) {
        status_ = byte;
        have_ = 0;
        sysex_ = false;
        system_need_ = 0;
        return false;
    }
    // A data byte.
    if (sysex_ || system_need_ > 0 || status_ == 0) {
        // Inside sysex or a system common message: passed on; stray data with
        // no status: dropped.
        if (status_ == 0 && !sysex_ && system_need_ == 0) return false;
        if (system_need_ > 0) --system_need_;
        out.bytes[0] = byte;
        out.length = 1;
        return true;
    }
    data_[have_++] = byte;
    if (have_ < channel_data_bytes(status_)) return false;
    out.bytes[0] = status_;
    out.bytes[1] = data_[0];
    out.bytes[2] = have_ > 1 ? data_[1] : 0;
    out.length = 1 + have_;
    out.channel = true;
    have_ = 0;
    return true;
}

}  // namespace fmedit
