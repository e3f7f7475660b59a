#pragma once
// The other end of our JACK MIDI ports in tests: a client whose "in" keeps
// every event it receives with its frame time, and whose "out" sends the
// events a test queues, all at the start of the next period. Start a
// JackServer (jack_server.h) first.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kolm_test {

class JackPeer {
public:
    using Message = std::vector<std::uint8_t>;
    struct Event {
        Message bytes;
        jack_nframes_t frame;  // on JACK's frame clock
    };

    JackPeer() = default;
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;
    ~JackPeer();

    // Opens and activates the client `name` with its two ports.
    bool open(const char* name);
    // Connects KOLM:midi_out to our in and our out to KOLM:midi_in, and
    // returns once the connections carry data.
    bool connect_to_kolm();
    // Takes our in away from KOLM:midi_out again; returns once it is gone.
    bool disconnect_from_kolm();
    double rate() const;

    // Queues messages to send, one event each.
    void send(const std::vector<Message>& messages);

    // Waits until the received events hold at least `bytes` bytes in all (or
    // the time-out passes); the messages received by then.
    std::vector<Message> wait_for_bytes(std::size_t bytes,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything received once nothing more has come for `quiet`.
    // The quiet window is long enough for a loaded machine (two cores, sanitizers).
    std::vector<Event> settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
    void clear();

private:
    static int process_entry(jack_nframes_t frames, void* self);
    void process(jack_nframes_t frames);

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::mutex mutex_;
    std::atomic<unsigned> cycles_{0};  // process cycles run
    std::vector<Event> received_;
    std::vector<Message> to_send_;
};

}  // namespace kolm_test
