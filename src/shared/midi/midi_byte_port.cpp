/*
 * Hands input bytes from the producers to one reader through a ring, and passes output directly to
 * the device link. Producers store under input_mutex_ and publish a byte by moving the write
 * index; the reader locks only when it has to sleep. Output has its own mutex, so a slow write
 * does not hold up input.
 */
#include "shared/midi/midi_byte_port.h"

namespace shared::midi {

namespace {
constexpr std::uint8_t ACTIVE_SENSING_BYTE = 0xFE;
}

// One slot always stays empty to tell a full ring from an empty one, so two is the least that can
// hold a byte.
MidiBytePort::MidiBytePort(std::size_t capacity, std::unique_ptr<platform::midi::MidiDevice> device)
    : link_(std::move(device)), ring_(capacity < 2 ? 2 : capacity) {}

MidiBytePort::~MidiBytePort() { port_stop(); }

void MidiBytePort::set_tap(ByteTap* tap) {
    std::lock_guard lock(input_mutex_);
    tap_ = tap;
}

bool MidiBytePort::port_start() {
    clear();
    return link_.start(*this);
}

void MidiBytePort::port_stop() { link_.stop(); }

void MidiBytePort::out_byte(std::uint8_t byte) { out_bytes(&byte, 1); }

void MidiBytePort::out_bytes(const std::uint8_t* bytes, std::size_t count) {
    if (link_.simulated() || count == 0) return;
    std::lock_guard lock(output_mutex_);
    link_.write(bytes, count);
}

void MidiBytePort::on_midi_byte(std::uint8_t byte) {
    if (byte == ACTIVE_SENSING_BYTE) return;
    {
        std::lock_guard lock(input_mutex_);
        const std::size_t w = write_index_.load(std::memory_order_relaxed);
        const std::size_t next = w + 1 == ring_.size() ? 0 : w + 1;
        // With 200 slots, write index 199 and read index 0, next wraps to 0 and the byte is
        // dropped.
        if (next == read_index_.load(std::memory_order_acquire)) {
            dropped_.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        ring_[w].store(byte, std::memory_order_relaxed);
        write_index_.store(next, std::memory_order_release);
        // Runs with input_mutex_ held, so a tap that called set_tap() or clear() would lock it
        // twice.
        if (tap_ != nullptr) tap_->on_stored_byte(byte);
    }
    arrived_.notify_one();
}

int MidiBytePort::read_byte() {
    const std::size_t r = read_index_.load(std::memory_order_relaxed);
    if (r == write_index_.load(std::memory_order_acquire)) return -1;
    const int byte = ring_[r].load(std::memory_order_relaxed);
    read_index_.store(r + 1 == ring_.size() ? 0 : r + 1, std::memory_order_release);
    return byte;
}

int MidiBytePort::read_byte_wait(std::chrono::milliseconds timeout) {
    const int now = read_byte();
    if (now >= 0) return now;
    std::unique_lock lock(input_mutex_);
    // Producers store under this mutex, so a byte that arrives after the first read is seen by the
    // predicate, not slept through.
    arrived_.wait_for(lock, timeout, [this] {
        return read_index_.load(std::memory_order_relaxed) != write_index_.load(std::memory_order_acquire);
    });
    lock.unlock();
    return read_byte();
}

void MidiBytePort::clear() {
    std::lock_guard lock(input_mutex_);
    for (auto& b : ring_) b.store(0, std::memory_order_relaxed);
    write_index_.store(0, std::memory_order_release);
    read_index_.store(0, std::memory_order_release);
    dropped_.store(0, std::memory_order_release);
}

}  // namespace shared::midi
