#include "platform/midi/message_parser.h"

namespace platform::midi {
namespace {

// Length of the message a status byte starts (status included); 0 = not a
// message start (undefined F4/F5, or a byte handled elsewhere).
std::size_t message_length(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 2;
    case 0xF0: break;
    default: return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF6: return 1;
    default: return 0;
    }
}

}  // namespace

MessageParser::MessageParser(std::size_t max_sysex) : max_sysex_(max_sysex < 2 ? 2 : max_sysex) {
    sysex_.reserve(max_sysex_ + 1);
}

void MessageParser::reset() {
    sysex_.clear();
    in_sysex_ = false;
    running_ = 0;
    message_[0] = 0;
    have_ = need_ = 0;
}

void MessageParser::feed(const std::uint8_t* bytes, std::size_t count, const EmitFn& emit) {
    for (std::size_t i = 0; i < count; ++i) feed_byte(bytes[i], emit);
}

void MessageParser::feed_byte(std::uint8_t byte, const EmitFn& emit) {
    if (byte >= 0xF8) {
        emit(&byte, 1);
        return;
    }
    if (in_sysex_) {
        if (byte < 0x80 || byte == 0xF7) {
            sysex_.push_back(byte);
            if (byte == 0xF7) {
                emit(sysex_.data(), sysex_.size());
                sysex_.clear();
                in_sysex_ = false;
            } else if (sysex_.size() >= max_sysex_) {
                emit(sysex_.data(), sysex_.size());
                sysex_.clear();
            }
            return;
        }
        // A status byte ends a dump; close what was sent so the receiver sees an end.
        sysex_.push_back(0xF7);
        emit(sysex_.data(), sysex_.size());
        sysex_.clear();
        in_sysex_ = false;
    }
    if (byte >= 0x80) {
        start_status(byte, emit);
        return;
    }
    if (message_[0] == 0) {
        if (running_ == 0) return;  // a stray data byte
        message_[0] = running_;
        have_ = 1;
        need_ = message_length(running_);
    }
    message_[have_++] = byte;
    if (have_ == need_) {
        emit(message_, need_);
        message_[0] = 0;
        have_ = 0;
    }
}

void MessageParser::start_status(std::uint8_t status, const EmitFn& emit) {
    message_[0] = 0;
    have_ = 0;
    if (status < 0xF0) running_ = status;
    else running_ = 0;  // system common messages cancel running status
    if (status == 0xF0) {
        in_sysex_ = true;
        sysex_.push_back(status);
        return;
    }
    const std::size_t length = message_length(status);
    if (length == 0) return;  // F4, F5 and a stray F7
    if (length == 1) {
        emit(&status, 1);
        return;
    }
    message_[0] = status;
    have_ = 1;
    need_ = length;
}

}  // namespace platform::midi
