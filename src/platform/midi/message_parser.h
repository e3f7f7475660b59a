#pragma once
// Cuts the byte stream the port writes into whole MIDI messages, for the
// backends that carry messages (JACK). Running status is expanded (every message
// comes out with its status byte), a sysex dump comes out whole from F0 to F7,
// real-time bytes come out at once as one-byte messages without disturbing the
// message they interrupt. Stray data bytes and a stray F7 are dropped; a status
// byte inside a dump ends the dump, which is closed with F7. A dump longer than
// `max_sysex` comes out in consecutive pieces (the first with F0, the last with F7).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::midi {

class MessageParser {
public:
    using EmitFn = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

    explicit MessageParser(std::size_t max_sysex = 16384);

    // Feeds bytes; `emit` is called once per complete message (or dump piece).
    void feed(const std::uint8_t* bytes, std::size_t count, const EmitFn& emit);
    // Forgets running status and any half-received message.
    void reset();

private:
    void feed_byte(std::uint8_t byte, const EmitFn& emit);
    void start_status(std::uint8_t status, const EmitFn& emit);

    std::size_t max_sysex_;
    std::vector<std::uint8_t> sysex_;
    bool in_sysex_ = false;
    std::uint8_t running_ = 0;   // running status of channel messages, 0 = none
    std::uint8_t message_[3]{};  // the message being collected; [0] = 0 when none
    std::size_t have_ = 0;       // bytes of message_ collected so far
    std::size_t need_ = 0;       // its full length
};

}  // namespace platform::midi
