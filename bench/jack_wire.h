#pragma once
// A keyboard and a synthesizer on a JACK server, for timing what a client
// between them passes on. The client "kolm-bench-keys" sends one 3-byte
// message at a time from its port "out", at frame 0 of the first cycle after
// it was posted; "kolm-bench-synth" finds the message with the same two data
// bytes on its port "in" and notes the frame it arrived at. Two clients, not
// one with both ports, so the graph has no loop: keys, then the client under
// test, then synth, all in one cycle, as a sound card's capture and playback
// ports stand around a client. The callbacks touch atomics only.
//
// EchoClient is the floor: a bare client that copies its input to its output
// in the same callback.

#include <jack/jack.h>
#include <jack/midiport.h>

#include "support/jack_connection.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace kolm_bench {

using kolm_test::await_connections;
using kolm_test::connect_ports;

class EchoClient {
public:
    EchoClient() = default;
    EchoClient(const EchoClient&) = delete;
    EchoClient& operator=(const EchoClient&) = delete;
    ~EchoClient() {
        if (client_) jack_client_close(client_);
    }

    bool open() {
        jack_status_t status{};
        client_ = jack_client_open("kolm-bench-echo", JackNoStartServer, &status);
        if (!client_) return false;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &EchoClient::process, this);
        return in_ && out_ && jack_activate(client_) == 0;
    }
    std::string input() const { return jack_port_name(in_); }
    std::string output() const { return jack_port_name(out_); }

private:
    static int process(jack_nframes_t frames, void* self_) {
        auto* self = static_cast<EchoClient*>(self_);
        void* in = jack_port_get_buffer(self->in_, frames);
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        for (jack_nframes_t i = 0, n = jack_midi_get_event_count(in); i < n; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, in, i) == 0) jack_midi_event_write(out, ev.time, ev.buffer, ev.size);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
};

class JackWire {
public:
    JackWire() = default;
    JackWire(const JackWire&) = delete;
    JackWire& operator=(const JackWire&) = delete;
    ~JackWire() {
        if (keys_) jack_client_close(keys_);
        if (synth_) jack_client_close(synth_);
    }

    bool open() {
        jack_status_t status{};
        keys_ = jack_client_open("kolm-bench-keys", JackNoStartServer, &status);
        synth_ = jack_client_open("kolm-bench-synth", JackNoStartServer, &status);
        if (!keys_ || !synth_) return false;
        out_ = jack_port_register(keys_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(synth_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(keys_, &JackWire::send_entry, this);
        jack_set_process_callback(synth_, &JackWire::receive_entry, this);
        return out_ && in_ && jack_activate(keys_) == 0 && jack_activate(synth_) == 0;
    }

    double rate() const { return jack_get_sample_rate(keys_); }
    jack_nframes_t period() const { return jack_get_buffer_size(keys_); }

    // True once the port `name` exists (present) or is gone (!present).
    bool wait_for_port(const std::string& name, bool present, std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while ((jack_port_by_name(keys_, name.c_str()) != nullptr) != present) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // After a round trip that came to nothing: whether the note went out at all.
    bool last_sent() const { return sent_.load(); }

    // The ports the server has, for a message.
    std::string ports() const {
        std::string all;
        if (const char** names = jack_get_ports(keys_, nullptr, nullptr, 0)) {
            for (const char** n = names; *n; ++n) all += std::string(all.empty() ? "" : " ") + *n;
            jack_free(names);
        }
        return all;
    }

    // Our keys into `input`, `output` into our synth; returns once the
    // connections carry data (the server has rebuilt its graph: both ports
    // show the connection, then two more cycles).
    bool connect(const std::string& input, const std::string& output) {
        // A client that has registered its ports but is not active yet refuses
        // connections for a moment: try again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!connect_ports(keys_, jack_port_name(out_), input) || !connect_ports(synth_, output, jack_port_name(in_))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return await_connections({out_, in_}, cycles_, deadline);
    }

    // A note's way back: the frames from the first frame of the cycle it went
    // out in to the first frame of the cycle its echo came in, and the echo's
    // frame within that cycle.
    struct Trip {
        std::int32_t cycle_frames = 0;
        std::uint32_t offset = 0;
        // In the cycle it went out in, how far JACK's estimate of the frame
        // now (jack_frame_time) was past the cycle's first frame.
        std::int32_t skew = 0;
        std::int32_t frames() const { return cycle_frames + static_cast<std::int32_t>(offset); }
    };

    // Sends a note and waits for it to come back; nothing when no echo came
    // within a second (a cycle the server dropped: the dummy driver without
    // real-time scheduling on a loaded machine loses one now and then).
    std::optional<Trip> round_trip(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) {
        echoed_.store(false);
        sent_.store(false);
        expect_.store(VALID | key << 8 | velocity);
        outgoing_.store(VALID | status << 16 | key << 8 | velocity);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!echoed_.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > deadline) {
                expect_.store(0);
                outgoing_.store(0);
                return std::nullopt;
            }
            // A short sleep: the figure is taken on JACK's frame clock, so
            // when we notice the echo does not matter.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Trip{static_cast<std::int32_t>(echo_cycle_.load() - sent_frame_.load()), echo_offset_.load(), sent_skew_.load()};
    }

private:
    static constexpr std::uint32_t VALID = 1u << 24;

    static int send_entry(jack_nframes_t frames, void* self) {
        static_cast<JackWire*>(self)->send(frames);
        return 0;
    }
    static int receive_entry(jack_nframes_t frames, void* self) {
        static_cast<JackWire*>(self)->receive(frames);
        return 0;
    }

    void send(jack_nframes_t frames) {
        void* out = jack_port_get_buffer(out_, frames);
        jack_midi_clear_buffer(out);
        const std::uint32_t m = outgoing_.exchange(0);
        if (m == 0) return;
        const jack_midi_data_t bytes[3] = {static_cast<jack_midi_data_t>(m >> 16), static_cast<jack_midi_data_t>(m >> 8),
                                           static_cast<jack_midi_data_t>(m)};
        if (jack_midi_event_write(out, 0, bytes, 3) != 0) return;
        sent_frame_.store(jack_last_frame_time(keys_));
        sent_skew_.store(static_cast<std::int32_t>(jack_frame_time(keys_) - jack_last_frame_time(keys_)));
        sent_.store(true, std::memory_order_release);
    }

    void receive(jack_nframes_t frames) {
        cycles_.fetch_add(1);
        const std::uint32_t want = expect_.load(std::memory_order_acquire);
        void* in = jack_port_get_buffer(in_, frames);
        if (want == 0 || !sent_.load(std::memory_order_acquire)) return;
        for (jack_nframes_t i = 0, n = jack_midi_get_event_count(in); i < n; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, in, i) != 0 || ev.size != 3) continue;
            if (ev.buffer[1] != ((want >> 8) & 0xFF) || ev.buffer[2] != (want & 0xFF)) continue;
            echo_cycle_.store(jack_last_frame_time(synth_));
            echo_offset_.store(ev.time);
            expect_.store(0);
            echoed_.store(true, std::memory_order_release);
            return;
        }
    }

    jack_client_t* keys_ = nullptr;
    jack_client_t* synth_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;

    std::atomic<unsigned> cycles_{0};           // synth's cycles
    std::atomic<std::uint32_t> outgoing_{0};    // VALID | status, key, velocity; taken by keys
    std::atomic<std::uint32_t> expect_{0};      // VALID | key, velocity; cleared by synth on the echo
    std::atomic<bool> sent_{false}, echoed_{false};
    std::atomic<jack_nframes_t> sent_frame_{0}, echo_cycle_{0}, echo_offset_{0};
    std::atomic<std::int32_t> sent_skew_{0};
};

}  // namespace kolm_bench
