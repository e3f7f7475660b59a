#include "shared/midi/midi_port.h"

#include "platform/clock/time_base.h"

namespace shared::midi {

namespace {

int next_index(int index) { return index + RING_ENTRY_BYTES >= RING_BYTES ? 0 : index + RING_ENTRY_BYTES; }

bool is_realtime(std::uint8_t status) { return status >= 0xF8; }
bool is_system_common(std::uint8_t status) { return status >= 0xF0 && status < 0xF8; }

}  // namespace

MidiPort::MidiPort(std::unique_ptr<platform::midi::MidiDevice> device) : link_(std::move(device)) {}

MidiPort::~MidiPort() { port_stop(); }

void MidiPort::set_stamp_source(StampSource source) {
    stamp_source_ = std::move(source);
    if (!link_.simulated() && stamp_source_) {
        link_.device()->set_position_source([src = stamp_source_] {
            const Stamp s = src();
            return std::pair<int, int>{s.beat, s.tick};
        });
    }
}

// --- start and stop --------------------------------------------------------

bool MidiPort::port_start() {
    // The ring is emptied while owning it, under a new generation, with the
    // overflow flag standing meanwhile so the consumer takes nothing. Bytes the
    // input thread queued before are old input: dropped with the rest.
    take_ring();
    overflow_.store(true, std::memory_order_release);
    const std::uint32_t fresh = (write_index_.load(std::memory_order_relaxed) & ~0xFFFFu) + 0x10000u;
    read_index_.store(fresh, std::memory_order_release);
    write_index_.store(fresh, std::memory_order_release);
    input_pending_.store(false, std::memory_order_release);
    arrivals_.clear();
    arrivals_lost_.store(false);
    overflow_.store(false, std::memory_order_release);
    release_ring();
    if (link_.simulated()) return true;
    device_owner_.take_waiting();
    running_status_ = 0;
    release_device();
    return link_.start(*this);
}

void MidiPort::port_stop() { link_.stop(); }

// --- output ----------------------------------------------------------------

namespace {

// A queued unit: a message (status, data1, data2) or one raw byte.
constexpr std::uint32_t UNIT_RAW = 1u << 24;

std::uint32_t message_unit(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status | (std::uint32_t{data1} << 8) | (std::uint32_t{data2} << 16);
}

}  // namespace

bool MidiPort::device_listened() {
    if (link_.simulated()) return false;
    const std::uint64_t now = platform::clock::now_us();
    if (now >= next_listen_check_us_) {
        listened_ = link_.device()->output_connected();
        next_listen_check_us_ = now + LISTEN_CHECK_US;
    }
    return listened_;
}

bool MidiPort::write_unit(const std::uint8_t* bytes, std::size_t count) {
    if (tap_) tap_->on_output(bytes, count, device_listened());
    if (link_.simulated()) return true;
    return link_.write(bytes, count);
}

// Without a device the units still reach a tap.
bool MidiPort::sends() const { return !link_.simulated() || tap_ != nullptr; }

void MidiPort::out_byte(std::uint8_t byte) {
    if (sends()) queue_unit(UNIT_RAW | byte);
}

void MidiPort::out_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (sends()) queue_unit(message_unit(status, data1, data2));
}

// Queued first, then sent if the device is free: whoever owns it sends what
// is queued before it lets go, so the engine's units keep their order.
void MidiPort::queue_unit(std::uint32_t unit) {
    if (!sends_.push(unit)) sends_lost_.store(true);
    if (!device_owner_.try_take()) return;
    send_queued();
    release_device();
}

void MidiPort::out_bytes(const std::uint8_t* bytes, std::size_t count) {
    if (!sends() || count == 0) return;
    device_owner_.take_waiting();
    send_queued();
    running_status_ = 0;
    write_unit(bytes, count);
    release_device();
}

void MidiPort::release_device() {
    device_owner_.release_and_drain([this] { return !sends_.empty() || sends_lost_.load(); },
                                    [this] { send_queued(); });
}

void MidiPort::send_queued() {
    std::uint32_t unit;
    while (sends_.pop(unit)) {
        const auto status = static_cast<std::uint8_t>(unit & 0xFF);
        if (unit & UNIT_RAW) {
            running_status_ = 0;
            write_unit(&status, 1);
        } else {
            send_message(status, static_cast<std::uint8_t>(unit >> 8), static_cast<std::uint8_t>(unit >> 16));
        }
    }
    // A message was dropped: the wire misses something the song sent.
    if (sends_lost_.exchange(false)) link_.mark_failed();
}

void MidiPort::send_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    std::uint8_t unit[3];
    std::size_t n = 0;
    if (is_realtime(status)) {
        // A real-time byte may go anywhere and leaves the running status alone.
        unit[n++] = status;
        write_unit(unit, n);
        return;
    }
    if (is_system_common(status)) {
        unit[n++] = status;
        if (data1 < 0x80) unit[n++] = data1;
        if (data1 < 0x80 && data2 < 0x80) unit[n++] = data2;
        running_status_ = 0;
        write_unit(unit, n);
        return;
    }
    if (status != running_status_) {
        running_status_ = status;
        unit[n++] = status;
    }
    unit[n++] = data1;
    if (data2 != NO_DATA2) unit[n++] = data2;
    // A failed write may have lost the status byte: send it again next time.
    if (!write_unit(unit, n)) running_status_ = 0;
}

bool MidiPort::take_output_failure() { return link_.take_output_failure(); }

// --- input -----------------------------------------------------------------

std::uint32_t MidiPort::entry_word(std::uint8_t byte, Stamp stamp) {
    const auto beat = static_cast<std::uint16_t>(stamp.beat);
    return byte | (std::uint32_t{stamp.tick} << 8) | (std::uint32_t{beat} << 16);
}

std::uint32_t MidiPort::stamped(std::uint8_t byte) const {
    return entry_word(byte, stamp_source_ ? stamp_source_() : Stamp{});
}

void MidiPort::on_midi_byte(std::uint8_t byte) {
    if (byte != ACTIVE_SENSING) produce(stamped(byte));
}

void MidiPort::inject(std::uint8_t byte) {
    if (byte == ACTIVE_SENSING) return;
    const std::uint32_t word = stamped(byte);
    take_ring();
    store_arrivals();  // what the input thread queued came first
    store(word);
    release_ring();
}

// Queued first, then stored if the ring is free; else the owner stores it.
// Once a byte was lost, the ones after it are dropped until the owner has
// stopped the ring.
void MidiPort::produce(std::uint32_t word) {
    if (!arrivals_lost_.load() && !arrivals_.push(word)) arrivals_lost_.store(true);
    if (!ring_owner_.try_take()) return;
    store_arrivals();
    release_ring();
}

void MidiPort::release_ring() {
    ring_owner_.release_and_drain([this] { return !arrivals_.empty() || arrivals_lost_.load(); },
                                  [this] { store_arrivals(); });
}

void MidiPort::store_arrivals() {
    std::uint32_t word;
    while (arrivals_.pop(word)) store(word);
    // A byte was lost: the ring stops as on an overflow. What the input thread
    // queues after the gap is stored by an owner that sees the flag, so dropped.
    if (arrivals_lost_.exchange(false)) overflow_.store(true, std::memory_order_release);
}

// The ring's owner stores one entry. Once the ring has overflowed every byte
// is dropped until the restart, so a flood never overwrites entries the
// consumer has not read.
void MidiPort::store(std::uint32_t word) {
    if (overflow_.load(std::memory_order_relaxed)) return;
    const std::uint32_t w = write_index_.load(std::memory_order_relaxed);
    const std::uint32_t r = read_index_.load(std::memory_order_acquire);
    ring_[offset(w) / RING_ENTRY_BYTES].store(word, std::memory_order_relaxed);
    const std::uint32_t next = (w & ~0xFFFFu) | static_cast<std::uint32_t>(next_index(offset(w)));
    // Raised before the index moves, so a consumer that sees the full ring's
    // index also sees the flag.
    if (next == r) overflow_.store(true, std::memory_order_release);
    write_index_.store(next, std::memory_order_release);
    input_pending_.store(true, std::memory_order_release);
    if (wake_ != nullptr) wake_(wake_context_);
}

bool MidiPort::read(RingEntry& entry) {
    std::uint32_t r = read_index_.load(std::memory_order_acquire);
    const std::uint32_t w = write_index_.load(std::memory_order_acquire);
    if (overflow_.load(std::memory_order_acquire)) return false;
    // Indices of two generations: a restart came between the two loads.
    if (r == w || (r ^ w) > 0xFFFFu) return false;
    const std::uint32_t word = ring_[offset(r) / RING_ENTRY_BYTES].load(std::memory_order_relaxed);
    const std::uint32_t next = (r & ~0xFFFFu) | static_cast<std::uint32_t>(next_index(offset(r)));
    // Fails only when a restart emptied the ring meanwhile: the entry is gone.
    if (!read_index_.compare_exchange_strong(r, next, std::memory_order_acq_rel)) return false;
    entry.byte = static_cast<std::uint8_t>(word & 0xFF);
    entry.tick = static_cast<std::uint8_t>((word >> 8) & 0xFF);
    entry.beat = static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 16));
    return true;
}

bool MidiPort::has_input() const {
    const std::uint32_t r = read_index_.load(std::memory_order_acquire);
    const std::uint32_t w = write_index_.load(std::memory_order_acquire);
    return !overflow_.load(std::memory_order_acquire) && r != w && (r ^ w) <= 0xFFFFu;
}

// --- simulation --------------------------------------------------------------

// While playing or recording: at ticks 100 and 150 a note-on of key
// 64 + ((beat + 1) mod 20), velocity 20; at tick 16 the release (velocity 0) of
// key 64 + (beat mod 20). Quirk: the keys follow the old arithmetic, which
// truncates towards zero, so count-down beats give keys below 64.
void MidiPort::simulate_play_tick(Stamp position) {
    if (!simulated()) return;  // a device's input thread is the ring's producer
    int key;
    int velocity;
    if (position.tick == 100 || position.tick == 150) {
        key = 64 + (position.beat + 1) % 20;
        velocity = 20;
    } else if (position.tick == 16) {
        key = 64 + position.beat % 20;
        velocity = 0;
    } else {
        return;
    }
    produce(entry_word(0x90, position));
    produce(entry_word(static_cast<std::uint8_t>(key), position));
    produce(entry_word(static_cast<std::uint8_t>(velocity), position));
}

// Idle and disk modes: the sysex stream, up to 10 bytes per tick. Byte n is
// 0xF0 when n mod 500 = 0, 0xF7 when n mod 500 = 449, else n mod 128; each
// stamped (beat 0, tick 0).
void MidiPort::simulate_idle_tick() {
    if (!simulated()) return;
    std::uint32_t start = sim_sysex_.load(std::memory_order_acquire);
    std::uint32_t n = start;
    for (int i = 0; i < 10 && n < SIM_SYSEX_END; ++i, ++n) {
        const std::uint32_t k = n % 500;
        const std::uint8_t byte = k == 0 ? 0xF0 : k == 449 ? 0xF7 : static_cast<std::uint8_t>(n % 128);
        produce(entry_word(byte, Stamp{}));
    }
    // A restart or stop asked for meanwhile wins over the advance.
    if (n != start) sim_sysex_.compare_exchange_strong(start, n, std::memory_order_acq_rel);
}

// --- overflow recovery -------------------------------------------------------

OverflowRecovery recover_overflow(MidiPort& port) {
    if (!port.overflowed()) return OverflowRecovery::none;
    port.port_stop();
    return port.port_start() ? OverflowRecovery::reset : OverflowRecovery::reset_failed;
}

const char* overflow_message(OverflowRecovery result) {
    switch (result) {
    case OverflowRecovery::reset: return "KOLM midi buffer overflow: resetting...";
    case OverflowRecovery::reset_failed: return "KOLM midi buffer overflow: unable to reset.";
    case OverflowRecovery::none: break;
    }
    return "";
}

}  // namespace shared::midi
