#pragma once
// Connecting JACK ports for a measurement: a connection that is there
// already counts as made, and a connection carries data only from the cycle
// after the server has rebuilt its graph, so a writer waits for that first.

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

namespace kolm_test {

inline bool connect_ports(jack_client_t* client, const std::string& from, const std::string& to) {
    const int r = jack_connect(client, from.c_str(), to.c_str());
    return r == 0 || r == EEXIST;
}

// Waits until every port shows a connection, then for two cycles of
// `cycles`, a counter the waiting client's process callback bumps. False
// when `deadline` comes first.
inline bool await_connections(std::initializer_list<jack_port_t*> ports, const std::atomic<unsigned>& cycles,
                              std::chrono::steady_clock::time_point deadline) {
    for (jack_port_t* port : ports)
        while (jack_port_connected(port) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    const unsigned seen = cycles.load();
    while (cycles.load() < seen + 2) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kolm_test
