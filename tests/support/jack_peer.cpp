/*
 * A JACK MIDI client that plays the far end of KOLM's MIDI ports. The test's thread queues
 * messages and polls for what came in, while JACK's process callback moves arrivals into one list
 * and the queue out to the port once per cycle. A single mutex guards both lists. open() comes
 * first, then connect_to_kolm(), because connecting needs the client and ports that open()
 * creates.
 */
#include "jack_peer.h"

#include <jack/midiport.h>

#include "jack_connection.h"

#include <cstdint>
#include <thread>

namespace kolm_test {

JackPeer::~JackPeer() {
    if (client_) jack_client_close(client_);
}

bool JackPeer::open(const char* name) {
    jack_status_t status{};
    client_ = jack_client_open(name, JackNoStartServer, &status);
    // A failure after this point leaves client_ set, and the destructor closes it.
    if (!client_) return false;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackPeer::process_entry, this);
    return in_ && out_ && jack_activate(client_) == 0;
}

bool JackPeer::connect_to_kolm() {
    // A connection that is there already (after disconnect_from_kolm) is fine;
    // a test that wrote before the server rebuilt its graph would lose its
    // first bytes on a loaded machine.
    if (!connect_ports(client_, "KOLM:midi_out", jack_port_name(in_)) ||
        !connect_ports(client_, jack_port_name(out_), "KOLM:midi_in"))
        return false;
    return await_connections({in_, out_}, cycles_, std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

bool JackPeer::disconnect_from_kolm() {
    // Cuts only KOLM's output; the peer's own output stays connected.
    if (jack_disconnect(client_, "KOLM:midi_out", jack_port_name(in_)) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (jack_port_connected(in_) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double JackPeer::rate() const { return jack_get_sample_rate(client_); }

void JackPeer::send(const std::vector<Message>& messages) {
    std::lock_guard lock(mutex_);
    to_send_.insert(to_send_.end(), messages.begin(), messages.end());
}

// Returns whole messages and leaves them stored until clear(): asked for 4 bytes, with messages of
// 3 and 2 held, it returns both. At the timeout it returns whatever has come, perhaps nothing.
std::vector<JackPeer::Message> JackPeer::wait_for_bytes(std::size_t bytes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            std::size_t total = 0;
            for (const auto& e : received_) total += e.bytes.size();
            if (total >= bytes || std::chrono::steady_clock::now() > deadline) {
                std::vector<Message> out;
                for (const auto& e : received_) out.push_back(e.bytes);
                return out;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<JackPeer::Event> JackPeer::settle(std::chrono::milliseconds quiet) {
    // No real count matches this, so even a silent line takes two quiet periods: the first sets
    // seen to 0, the second finds it unchanged.
    std::size_t seen = SIZE_MAX;
    for (;;) {
        std::this_thread::sleep_for(quiet);
        std::lock_guard lock(mutex_);
        if (received_.size() == seen) return received_;
        seen = received_.size();
    }
}

void JackPeer::clear() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

int JackPeer::process_entry(jack_nframes_t frames, void* self) {
    static_cast<JackPeer*>(self)->process(frames);
    return 0;
}

void JackPeer::process(jack_nframes_t frames) {
    std::lock_guard lock(mutex_);  // a test peer may lock on JACK's thread
    cycles_.fetch_add(1);
    const jack_nframes_t start = jack_last_frame_time(client_);
    void* in = jack_port_get_buffer(in_, frames);
    for (jack_nframes_t i = 0, n = jack_midi_get_event_count(in); i < n; ++i) {
        jack_midi_event_t ev;
        // The bytes are copied because JACK's buffer lasts only for this cycle. Event times are
        // offsets into it: start 48000 and time 10 give frame 48010.
        if (jack_midi_event_get(&ev, in, i) == 0) received_.push_back({Message(ev.buffer, ev.buffer + ev.size), start + ev.time});
    }
    void* out = jack_port_get_buffer(out_, frames);
    // JACK requires this clearing each cycle before events are written.
    jack_midi_clear_buffer(out);
    for (const auto& m : to_send_) jack_midi_event_write(out, 0, m.data(), m.size());
    to_send_.clear();
}

}  // namespace kolm_test
