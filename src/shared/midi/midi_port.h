#pragma once
// MidiPort: the program's MIDI interface, with its time-stamped input ring.
//
// Input. Every byte the device reads (on its reader thread, which does what the
// card's interrupt handler did) is stamped with the song position and stored in
// a ring of 250 four-byte entries:
//
//   byte 0     the MIDI byte received
//   byte 1     tick (0..191) of the position when it arrived
//   byte 2-3   beat of that position, signed 16-bit little-endian
//
// Active sensing (0xFE) never reaches the ring. The ring is a lock-free queue
// for its one consumer (the timer task), which alone moves the read index (a
// restart resets both indices, under a new generation the consumer sees). Each
// entry is one atomic 32-bit word in the byte order above, so an entry is never
// seen half written. Indices count bytes and wrap from 1000 to 0. When a write
// makes the write index catch up with the read index, the ring holds 250
// entries and the overflow flag is raised; from then on input is dropped and
// consumers take nothing until the port is restarted (the display task does
// that, see recover_overflow()). Bytes are stored as they come, stray data and
// real-time bytes inside messages included: making sense of them is the
// consumer's job.
//
// Writing the ring. Its writers are the device's input thread (JACK's real-time
// thread among them; in simulation the tick routine takes its place), the key
// script's @midi bytes (inject()) and the restart, and one of them owns the
// ring at a time. The input thread never waits for it: its stamped bytes go
// through a small queue, stored at once when the ring is free, else by the
// owner before it lets the ring go. A byte that finds even that queue full is
// lost, and the ring then stops as on an overflow, so no gap is ever read.
// The foreground waits (sleeping) for its turn.
//
// Every byte stored calls the input wake (set_input_wake), on the thread that
// stores it: the timer thread, which may be sleeping across idle ticks, takes
// it at once.
//
// Output. out_message() keeps the running-status rule; out_byte() and
// out_bytes() send raw bytes (sysex dumps) and forget the running status.
// A message or a dump handed over in one call is never split by another
// writer: one writer owns the device at a time. The engine's calls
// (out_message, out_byte: the timer thread, or the foreground while no timer
// task runs) never wait for the foreground: finding the device taken by a dump,
// they queue the message, and it goes out, in order and with the running status
// as it stands then, when the dump is done. out_bytes() waits for the device.
// A device that stays stuck fails the write after a bounded wait (the device's
// rule); the port then raises a sticky output failure the program shows once.
// A message that finds the queue full is dropped and reported the same way.
//
// Simulation (no card): output is dropped and the clock's tick routine makes
// up input through simulate_play_tick() and simulate_idle_tick().

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/midi/midi_device.h"
#include "platform/midi/midi_tap.h"
#include "shared/midi/device_link.h"
#include "shared/midi/midi_port_queue.h"

namespace shared::midi {

inline constexpr int RING_ENTRIES = 250;
inline constexpr int RING_ENTRY_BYTES = 4;
inline constexpr int RING_BYTES = RING_ENTRIES * RING_ENTRY_BYTES;  // 1000

inline constexpr std::uint8_t ACTIVE_SENSING = 0xFE;
inline constexpr std::uint8_t NO_DATA2 = 0xFF;  // out_message: a two-byte message

// The simulated sysex stream runs while its counter is below this.
inline constexpr std::uint32_t SIM_SYSEX_END = 30000;

// A position as the ring stamps it. The beat is the wide song beat; the ring
// keeps its low 16 bits, as the entry format says.
struct Stamp {
    std::int32_t beat = 0;
    std::uint8_t tick = 0;
};

// Where the port reads the current position for a stamp: the song state's one
// atomic word, read once per byte so a stamp is never torn.
using StampSource = std::function<Stamp()>;

// One ring entry as the consumer sees it.
struct RingEntry {
    std::uint8_t byte = 0;
    std::uint8_t tick = 0;
    std::int16_t beat = 0;
};

class MidiPort final : public platform::midi::InputSink {
public:
    // A port over `device`; a null device is a port in simulation.
    explicit MidiPort(std::unique_ptr<platform::midi::MidiDevice> device = nullptr);
    ~MidiPort() override;
    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    // Set once at start-up, before port_start().
    void set_stamp_source(StampSource source);
    // Called (on the producer's thread) after each byte stored in the ring;
    // must be lock-free and never allocate. Set once at start-up, before
    // port_start() and before the clock runs.
    using InputWake = void (*)(void* context);
    void set_input_wake(InputWake wake, void* context) {
        wake_ = wake;
        wake_context_ = context;
    }

    // A listener that hears every unit sent, also when no device stands
    // behind the port (the built-in synthesizer). Set once at start-up,
    // before the clock runs; null for none.
    void set_tap(platform::midi::MidiTap* tap) { tap_ = tap; }

    // True when no device stands behind the port (-x, nothing opened).
    bool simulated() const { return link_.simulated(); }
    platform::midi::MidiDevice* device() const { return link_.device(); }

    // Empties the ring (indices 0, overflow cleared) and starts input. In
    // simulation it succeeds at once. False when the device's input cannot be
    // started; the failure text is then device()->take_failure().
    bool port_start();
    // Stops input (the reader thread is gone when it returns). Device
    // connections are kept, so port_start() after port_stop() is a restart.
    void port_stop();

    // --- output ---
    // out_byte() and out_message() are the engine's: one thread at a time (the
    // timer thread, or the foreground while no timer task runs); they never
    // wait. out_bytes() may come from any thread and waits for the device.

    // One raw byte; the running status is forgotten.
    void out_byte(std::uint8_t byte);
    // Raw bytes as one unit (a sysex dump or part of one); running status
    // forgotten. What the engine queued before goes out first.
    void out_bytes(const std::uint8_t* bytes, std::size_t count);
    // A message with running status: the status byte is sent only when it
    // differs from the last one sent; data2 == 0xFF means a two-byte message.
    // MIDI 1.0 rules where the old port was silent: a real-time status
    // (0xF8..0xFF) goes out alone and leaves the running status alone; a system
    // common status (0xF0..0xF7) is always sent and cancels it.
    void out_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // The running-status byte (0 = none).
    std::uint8_t running_status() const { return running_status_; }

    // Sticky: a write failed (stuck or lost device). take_output_failure() is
    // true once per failure, so the program reports it once.
    bool output_failed() const { return link_.output_failed(); }
    bool take_output_failure();

    // --- input ---

    // The sink: the device's input thread calls it for every byte. Never waits.
    void on_midi_byte(std::uint8_t byte) override;
    // The key script's @midi bytes (the foreground): stamped and stored like
    // input; waits, sleeping, while the input thread stores.
    void inject(std::uint8_t byte);

    // Consumer side (the timer task). Takes the entry at the read index; false
    // when the ring is empty or has overflowed.
    bool read(RingEntry& entry);
    // True when an entry is waiting (and the ring has not overflowed).
    bool has_input() const;

    bool overflowed() const { return overflow_.load(std::memory_order_acquire); }
    bool input_pending() const { return input_pending_.load(std::memory_order_acquire); }
    // The engine clears it when it has emptied the ring.
    void clear_input_pending() { input_pending_.store(false, std::memory_order_release); }

    // Byte offsets 0..996 of the next entry to write and to read.
    int write_index() const { return offset(write_index_.load(std::memory_order_acquire)); }
    int read_index() const { return offset(read_index_.load(std::memory_order_acquire)); }

    // --- simulation (timer thread, tick routine; nothing unless simulated()) ---

    // Play or record mode: the note pattern at ticks 16, 100 and 150.
    void simulate_play_tick(Stamp position);
    // Idle and disk modes: up to 10 bytes of the sysex stream.
    void simulate_idle_tick();
    // The sysex receiver starts waiting for a dump: the stream starts over.
    void restart_simulated_sysex() {
        sim_sysex_.store(0, std::memory_order_release);
        if (wake_ != nullptr) wake_(wake_context_);
    }
    // Disk mode: the stream ends.
    void stop_simulated_sysex() { sim_sysex_.store(SIM_SYSEX_END, std::memory_order_release); }
    bool simulated_sysex_running() const { return sim_sysex_.load(std::memory_order_acquire) < SIM_SYSEX_END; }

private:
    // An index word: the byte offset in the low 16 bits, the restart generation
    // above it, so a consumer caught in the middle of a read by a restart cannot
    // move the new ring's read index.
    static int offset(std::uint32_t index) { return static_cast<int>(index & 0xFFFF); }

    std::uint32_t stamped(std::uint8_t byte) const;
    static std::uint32_t entry_word(std::uint8_t byte, Stamp stamp);

    // Input. produce(): the input thread's (or the simulation's) way in;
    // take_ring(): the foreground's. The rest runs while owning the ring.
    void produce(std::uint32_t word);
    void take_ring() { ring_owner_.take_waiting(); }
    void release_ring();
    void store_arrivals();
    void store(std::uint32_t word);

    // Output. queue_unit(): the engine's way in. The rest runs while owning
    // the device.
    void queue_unit(std::uint32_t unit);
    void release_device();
    void send_queued();
    void send_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    bool write_unit(const std::uint8_t* bytes, std::size_t count);
    bool sends() const;

    // Whether the device's far end listens, asked again at most every
    // LISTEN_CHECK_US (a system call); owned with the device.
    bool device_listened();
    static constexpr std::uint64_t LISTEN_CHECK_US = 100000;

    DeviceLink link_;
    platform::midi::MidiTap* tap_ = nullptr;
    bool listened_ = false;
    std::uint64_t next_listen_check_us_ = 0;
    StampSource stamp_source_;
    InputWake wake_ = nullptr;
    void* wake_context_ = nullptr;

    std::array<std::atomic<std::uint32_t>, RING_ENTRIES> ring_{};
    Owner ring_owner_;
    // The input thread's stamped bytes on their way to the ring; a ring's worth.
    WordQueue<256> arrivals_;
    std::atomic<bool> arrivals_lost_{false};  // a byte found the queue full
    std::atomic<std::uint32_t> write_index_{0};
    std::atomic<std::uint32_t> read_index_{0};
    std::atomic<bool> overflow_{false};
    std::atomic<bool> input_pending_{false};

    Owner device_owner_;
    // The engine's units (message or raw byte) waiting for the device: room for
    // seconds of dense output behind a long dump on a slow line.
    WordQueue<4096> sends_;
    std::atomic<bool> sends_lost_{false};  // a unit found the queue full
    std::uint8_t running_status_ = 0;      // the device's owner's

    std::atomic<std::uint32_t> sim_sysex_{SIM_SYSEX_END};
};

// What the display task does when it finds the ring overflowed (and no prompt
// is open): restart the port and say whether that worked.
enum class OverflowRecovery { none, reset, reset_failed };
OverflowRecovery recover_overflow(MidiPort& port);
// "KOLM midi buffer overflow: resetting..." / "KOLM midi buffer overflow: unable to reset."
const char* overflow_message(OverflowRecovery result);

}  // namespace shared::midi
