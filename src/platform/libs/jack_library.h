#pragma once
// JACK, for MIDI ports and sound output, loaded when first used (runtime_library.h).

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <string>

#include "platform/libs/runtime_library.h"

namespace platform::libs {

struct JackLibrary {
#define KOLM_JACK_FUNCTIONS(X) \
    X(jack_activate) X(jack_client_close) X(jack_client_open) X(jack_connect) X(jack_deactivate) X(jack_frame_time) \
    X(jack_free) X(jack_get_buffer_size) X(jack_get_cycle_times) X(jack_get_ports) X(jack_get_sample_rate) \
    X(jack_get_time) X(jack_last_frame_time) X(jack_midi_clear_buffer) X(jack_midi_event_get) \
    X(jack_midi_event_write) X(jack_midi_get_event_count) X(jack_midi_max_event_size) X(jack_on_info_shutdown) \
    X(jack_port_connected) X(jack_port_get_buffer) X(jack_port_get_latency_range) X(jack_port_name) \
    X(jack_port_register) X(jack_ringbuffer_create) X(jack_ringbuffer_free) X(jack_ringbuffer_peek) \
    X(jack_ringbuffer_read) X(jack_ringbuffer_read_advance) X(jack_ringbuffer_read_space) X(jack_ringbuffer_write) \
    X(jack_ringbuffer_write_space) X(jack_set_error_function) X(jack_set_freewheel_callback) \
    X(jack_set_info_function) X(jack_set_process_callback)
    KOLM_JACK_FUNCTIONS(KOLM_LIBRARY_MEMBER)
};

// Loads the library on the first call; null, with `error` set, when it
// cannot be loaded or lacks one of the functions.
const JackLibrary* jack_library(std::string& error);
// The table, for code that runs only once jack_library has succeeded.
const JackLibrary& jack();

}  // namespace platform::libs
