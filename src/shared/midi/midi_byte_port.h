#pragma once
// MidiBytePort: the plain MIDI port of the FM instrument editor (200 bytes) and
// of the sysex patch editor (2000 bytes).
//
// Unlike the sequencer's MidiPort it keeps no time stamps, no overflow flag and
// no running status: input bytes go into a ring of plain bytes (active sensing
// dropped), output bytes go out as given. The ring has one consumer, the
// editor's loop; its producers (the device's reader thread, the key script's
// @midi bytes) are serialised among themselves.
//
// When the ring is full a new byte is dropped and counted. (The old ring let
// the writer lap the reader and overwrite unread bytes; a lost byte at the end
// of a flood is better than a corrupted stretch in its middle.) The ring thus
// holds at most capacity - 1 unread bytes.
//
// The patch editor shows the ring itself as its IN buffer, from index 0 to the
// read index, and captures answers to its requests while bytes arrive: a tap
// set before port_start() sees every stored byte on the producer's thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/midi/midi_device.h"
#include "shared/midi/device_link.h"

namespace shared::midi {

inline constexpr std::size_t FM_EDITOR_RING = 200;
inline constexpr std::size_t PATCH_EDITOR_RING = 2000;

// Sees each byte stored in the ring, on the producer's thread, in order. Our
// responsibility (the tap's): return quickly, never block.
class ByteTap {
public:
    virtual ~ByteTap() = default;
    virtual void on_stored_byte(std::uint8_t byte) = 0;
};

class MidiBytePort final : public platform::midi::InputSink {
public:
    // A null device: nothing is received and output does nothing (-x, or no
    // device opened). Bytes handed to on_midi_byte() still arrive.
    explicit MidiBytePort(std::size_t capacity, std::unique_ptr<platform::midi::MidiDevice> device = nullptr);
    ~MidiBytePort() override;
    MidiBytePort(const MidiBytePort&) = delete;
    MidiBytePort& operator=(const MidiBytePort&) = delete;

    bool simulated() const { return link_.simulated(); }
    platform::midi::MidiDevice* device() const { return link_.device(); }

    void set_tap(ByteTap* tap);

    // Empties the ring and starts input; false when the device's input cannot
    // start. port_stop() keeps the device's connections.
    bool port_start();
    void port_stop();

    // Raw output, no running status. A stuck device fails after the device's
    // bounded wait; the failure is sticky and take_output_failure() is true
    // once per failure.
    void out_byte(std::uint8_t byte);
    void out_bytes(const std::uint8_t* bytes, std::size_t count);
    bool output_failed() const { return link_.output_failed(); }
    bool take_output_failure() { return link_.take_output_failure(); }

    // The next byte, or -1 when the ring is empty.
    int read_byte();
    // The next byte, sleeping until one comes or `timeout` passes (-1 then).
    int read_byte_wait(std::chrono::milliseconds timeout);

    // The sink: the reader thread, and the key script's @midi bytes.
    void on_midi_byte(std::uint8_t byte) override;

    // The ring as the IN buffer view shows it.
    std::size_t capacity() const { return ring_.size(); }
    std::size_t write_index() const { return write_index_.load(std::memory_order_acquire); }
    std::size_t read_index() const { return read_index_.load(std::memory_order_acquire); }
    std::uint8_t byte_at(std::size_t index) const { return ring_[index % ring_.size()].load(std::memory_order_relaxed); }
    // Bytes dropped because the ring was full, since the last start or clear.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_acquire); }
    // Empties the ring (indices 0, contents zero): the editor's "buffers cleared".
    void clear();

private:
    DeviceLink link_;
    ByteTap* tap_ = nullptr;

    std::vector<std::atomic<std::uint8_t>> ring_;
    std::atomic<std::size_t> write_index_{0};
    std::atomic<std::size_t> read_index_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::mutex input_mutex_;  // producers, clear, and the blocking read's sleep
    std::condition_variable arrived_;

    std::mutex output_mutex_;
};

}  // namespace shared::midi
