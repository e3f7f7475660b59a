// jack — a JACK client "KOLM" with the MIDI ports "midi_in" and "midi_out".
//
// Output: write() cuts the byte stream into messages (MessageParser) and queues
// each as a record [length u32][frame time u32][bytes] in a lock-free ring; the
// process callback moves due records into midi_out, one period after they were
// written, at the frame matching their write time (so timing jitter is not
// quantised to the period). A record too long for an empty port buffer goes out
// in pieces over consecutive periods.
// Input: the process callback hands every byte of every midi_in event to the
// sink, in order, on JACK's thread. The client stays open across stop/start.

#include "platform/libs/jack_library.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/backends.h"
#include "platform/midi/message_parser.h"

namespace platform::midi {

using platform::libs::jack;
namespace {

constexpr std::size_t kQueueBytes = 1 << 17;
constexpr std::size_t kMaxRecord = 16384;  // longest message or dump piece per record
constexpr std::size_t kHeader = 8;

void quiet(const char*) {}

// libjack prints to stderr by default, which would garble a full-screen program.
void silence_jack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack().jack_set_error_function(quiet);
        jack().jack_set_info_function(quiet);
    });
}

class JackDevice final : public MidiDevice {
public:
    JackDevice() : MidiDevice(MidiBackend::jack, "jack"), parser_(kMaxRecord - 1) { pending_.resize(kMaxRecord); }

    ~JackDevice() override {
        if (client_) {
            jack().jack_deactivate(client_);
            jack().jack_client_close(client_);
        }
        if (queue_) jack().jack_ringbuffer_free(queue_);
    }

    bool open(std::string& error) {
        silence_jack();
        jack_status_t status{};
        client_ = jack().jack_client_open("KOLM", JackNoStartServer, &status);
        if (!client_) {
            char bits[16];
            std::snprintf(bits, sizeof bits, "%#x", static_cast<unsigned>(status));
            error = (status & JackServerFailed) ? "no JACK server running"
                                                : std::string("cannot open a JACK client (status ") + bits + ")";
            return false;
        }
        queue_ = jack().jack_ringbuffer_create(kQueueBytes);
        in_ = jack().jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack().jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!queue_ || !in_ || !out_) {
            error = "cannot register the JACK MIDI ports";
            return false;
        }
        jack().jack_set_process_callback(client_, &JackDevice::process_entry, this);
        jack().jack_on_info_shutdown(client_, &JackDevice::shutdown_entry, this);
        if (jack().jack_activate(client_) != 0) {
            error = "cannot activate the JACK client";
            return false;
        }
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard lock(write_mutex_);
        if (failed()) return false;
        if (server_gone_.load()) {
            set_failure("the JACK server has gone away");
            return false;
        }
        bool ok = true;
        parser_.feed(bytes, count, [&](const std::uint8_t* msg, std::size_t n) {
            if (ok) ok = enqueue(msg, n);
        });
        return ok;
    }

    bool start_input(InputSink& sink) override {
        stop_input();
        clear_failure();
        if (server_gone_.load()) set_failure("the JACK server has gone away");
        sink_.store(&sink);
        return !server_gone_.load();
    }

    void stop_input() override {
        sink_.store(nullptr);
        // Wait out a process callback that may still hold the old sink.
        while (in_process_.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    bool has_input() const override { return true; }
    bool output_connected() const override { return out_ != nullptr && jack().jack_port_connected(out_) > 0; }

    std::string describe() const override {
        return std::string("jack ") + jack().jack_port_name(in_) + " " + jack().jack_port_name(out_);
    }

private:
    // Queues one record; waits (sleeping) while the ring is full, at most
    // kStuckWriteMs without the process callback taking anything.
    bool enqueue(const std::uint8_t* msg, std::size_t n) {
        const std::size_t need = kHeader + n;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckWriteMs);
        std::size_t space = jack().jack_ringbuffer_write_space(queue_);
        while (space < need) {
            if (server_gone_.load() || std::chrono::steady_clock::now() >= deadline) {
                set_failure(server_gone_.load() ? "the JACK server has gone away"
                                                : "JACK takes no more MIDI data (is the server running?)");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::size_t now = jack().jack_ringbuffer_write_space(queue_);
            if (now > space) deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckWriteMs);
            space = now;
        }
        std::uint32_t header[2] = {static_cast<std::uint32_t>(n), jack().jack_frame_time(client_)};
        jack().jack_ringbuffer_write(queue_, reinterpret_cast<const char*>(header), kHeader);
        jack().jack_ringbuffer_write(queue_, reinterpret_cast<const char*>(msg), n);
        return true;
    }

    static int process_entry(jack_nframes_t frames, void* self) {
        static_cast<JackDevice*>(self)->process(frames);
        return 0;
    }

    static void shutdown_entry(jack_status_t, const char*, void* self) {
        static_cast<JackDevice*>(self)->server_gone_.store(true);
    }

    void process(jack_nframes_t frames) {
        in_process_.store(true);
        if (InputSink* sink = sink_.load()) {
            void* in = jack().jack_port_get_buffer(in_, frames);
            const jack_nframes_t count = jack().jack_midi_get_event_count(in);
            for (jack_nframes_t i = 0; i < count; ++i) {
                jack_midi_event_t ev;
                if (jack().jack_midi_event_get(&ev, in, i) != 0) continue;
                for (std::size_t b = 0; b < ev.size; ++b) sink->on_midi_byte(ev.buffer[b]);
            }
        }
        in_process_.store(false);
        send_queued(frames);
    }

    void send_queued(jack_nframes_t frames) {
        void* out = jack().jack_port_get_buffer(out_, frames);
        jack().jack_midi_clear_buffer(out);
        const jack_nframes_t cycle_start = jack().jack_last_frame_time(client_);
        jack_nframes_t last_offset = 0;
        for (;;) {
            if (pending_length_ == 0 && !take_record()) return;
            // Due one period after it was written; a record written during this
            // very cycle waits for the next one.
            const auto offset = static_cast<std::int32_t>(pending_stamp_ + frames - cycle_start);
            if (offset >= static_cast<std::int32_t>(frames)) return;
            const jack_nframes_t at = std::max<jack_nframes_t>(last_offset, offset < 0 ? 0 : offset);
            const std::size_t left = pending_length_ - pending_sent_;
            const std::size_t room = jack().jack_midi_max_event_size(out);
            std::size_t piece = left;
            if (left > room) {
                // Split only a record that even an empty buffer cannot hold.
                if (jack().jack_midi_get_event_count(out) > 0 || room == 0) return;
                piece = room;
            }
            if (jack().jack_midi_event_write(out, at, pending_.data() + pending_sent_, piece) != 0) return;
            last_offset = at;
            pending_sent_ += piece;
            if (pending_sent_ < pending_length_) return;
            pending_length_ = pending_sent_ = 0;
        }
    }

    // Moves the next whole record from the ring into pending_ (process thread).
    bool take_record() {
        std::uint32_t header[2];
        if (jack().jack_ringbuffer_read_space(queue_) < kHeader) return false;
        jack().jack_ringbuffer_peek(queue_, reinterpret_cast<char*>(header), kHeader);
        if (jack().jack_ringbuffer_read_space(queue_) < kHeader + header[0]) return false;
        jack().jack_ringbuffer_read_advance(queue_, kHeader);
        jack().jack_ringbuffer_read(queue_, reinterpret_cast<char*>(pending_.data()), header[0]);
        pending_length_ = header[0];
        pending_stamp_ = header[1];
        pending_sent_ = 0;
        return true;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_ringbuffer_t* queue_ = nullptr;

    std::mutex write_mutex_;
    MessageParser parser_;

    std::atomic<InputSink*> sink_{nullptr};
    std::atomic<bool> in_process_{false};
    std::atomic<bool> server_gone_{false};

    // Process thread only: the record being sent.
    std::vector<std::uint8_t> pending_;
    std::size_t pending_length_ = 0;
    std::size_t pending_sent_ = 0;
    jack_nframes_t pending_stamp_ = 0;
};

}  // namespace

std::unique_ptr<MidiDevice> open_jack_device(std::string& error) {
    if (!platform::libs::jack_library(error)) return nullptr;
    auto device = std::make_unique<JackDevice>();
    if (!device->open(error)) return nullptr;
    return device;
}

bool jack_server_running() {
    std::string unloaded;
    if (!platform::libs::jack_library(unloaded)) return false;
    silence_jack();
    jack_status_t status{};
    jack_client_t* probe = jack().jack_client_open("KOLM-probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack().jack_client_close(probe);
    return true;
}

}  // namespace platform::midi
