#pragma once
// Sending a sysex-list item and receiving a dump: the librarian's transfers,
// over what the machine lends them (SysexLink), so they are tested without one.
//
// Time is the program's elapsed counter, in units of 10 us. Sending goes
// message by message: each 0xF0..0xF7 is handed to the MIDI output in pieces,
// the keyboard looked at between pieces, and the pause waited after each
// 0xF7. Esc stops at once; when it comes inside a message an 0xF7 ends that
// message first, so the synth is never left inside a dump.
//
// Receiving arms the input's sysex capture on a buffer and watches it: the
// first message must begin within 5 s; then the dump goes on as long as each
// message begins within 1 s of the end of the one before, with no limit inside
// a message; 1 s of silence after a complete message is the normal end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace seq::files {

inline constexpr std::uint32_t RECEIVE_FIRST_WAIT = 500000;  // 5 s
inline constexpr std::uint32_t RECEIVE_GAP = 100000;         // 1 s
inline constexpr std::size_t SEND_PIECE = 256;               // bytes between looks at the keyboard
inline constexpr std::size_t RECEIVE_BUFFER = 1u << 20;     // the largest dump received

// What a capture holds so far (written by the input side).
struct CaptureState {
    std::size_t count = 0;        // bytes stored
    std::uint32_t messages = 0;   // complete messages (0xF7 seen)
    bool inside = false;          // a message has begun and not ended
};

class SysexLink {
public:
    virtual ~SysexLink() = default;
    // Sending: the bytes go out whole and in order.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // Looks at the keyboard without waiting: true when Esc was pressed.
    virtual bool stop_pressed() = 0;
    // Waits `units`; false when Esc ended the wait.
    virtual bool pause(std::uint32_t units) = 0;
    // The instruments of a CMF image into the bank in use: their number, or
    // -1 for a bank that ends before its music block.
    virtual int load_cmf(std::span<const std::uint8_t> bytes) = 0;

    // Receiving.
    virtual void arm_capture(std::uint8_t* destination, std::size_t limit) = 0;
    virtual void disarm_capture() = 0;
    virtual CaptureState capture() = 0;
    virtual std::uint32_t elapsed() = 0;
    // The MIDI input ring overflowed.
    virtual bool overflowed() = 0;
    // Waits a little (one display round, or until a key comes); true when Esc came.
    virtual bool wait_round() = 0;
    // The first byte of the dump has come ("Receiving...").
    virtual void receiving() {}
};

enum class SendStatus { sent, cannot_open, stopped, bad_sysex, bad_cmf, fm_loaded };

struct SendResult {
    SendStatus status = SendStatus::sent;
    int instruments = 0;  // fm_loaded
    bool ok() const { return status == SendStatus::sent || status == SendStatus::fm_loaded; }
};

// The path an item opens: as given, else found under the directory (a
// stored DOS name mapped, case ignored where the exact name is missing).
std::string sysex_item_path(const std::string& directory, const std::string& item);

// Sends one item (a dump or a CMF bank) with `pause` after every message.
SendResult send_sysex_file(const std::string& directory, const std::string& item, std::uint32_t pause,
                           SysexLink& link);

enum class ReceiveStatus { received, time_out, stopped, overflow, too_big };

// Receives one dump into `bytes` (what was captured up to the end).
ReceiveStatus receive_dump(SysexLink& link, std::vector<std::uint8_t>& bytes,
                           std::size_t limit = RECEIVE_BUFFER);

}  // namespace seq::files
