#pragma once
// ALSA, for the sequencer's MIDI ports and sound output, loaded when first used (runtime_library.h).

#include <alsa/asoundlib.h>

#include <alloca.h>

#include <cstring>
#include <string>

#include "platform/libs/runtime_library.h"

namespace platform::libs {

struct AlsaLibrary {
#define KOLM_ALSA_FUNCTIONS(X) \
    X(snd_lib_error_set_handler) X(snd_strerror) X(snd_midi_event_decode) X(snd_midi_event_encode_byte) \
    X(snd_midi_event_free) X(snd_midi_event_new) X(snd_midi_event_no_status) X(snd_pcm_close) X(snd_pcm_delay) \
    X(snd_pcm_drop) X(snd_pcm_hw_params) X(snd_pcm_hw_params_sizeof) X(snd_pcm_hw_params_any) \
    X(snd_pcm_hw_params_get_buffer_size) X(snd_pcm_hw_params_get_period_size) X(snd_pcm_hw_params_set_access) \
    X(snd_pcm_hw_params_set_buffer_size_near) X(snd_pcm_hw_params_set_channels) X(snd_pcm_hw_params_set_format) \
    X(snd_pcm_hw_params_set_period_size_near) X(snd_pcm_hw_params_set_rate_near) X(snd_pcm_open) X(snd_pcm_recover) \
    X(snd_pcm_sw_params) X(snd_pcm_sw_params_sizeof) X(snd_pcm_sw_params_current) \
    X(snd_pcm_sw_params_set_start_threshold) X(snd_pcm_writei) X(snd_seq_client_id) X(snd_seq_close) \
    X(snd_seq_connect_from) X(snd_seq_connect_to) X(snd_seq_create_simple_port) X(snd_seq_event_input) \
    X(snd_seq_event_output_direct) X(snd_seq_open) X(snd_seq_parse_address) X(snd_seq_poll_descriptors) \
    X(snd_seq_poll_descriptors_count) X(snd_seq_query_port_subscribers) X(snd_seq_query_subscribe_sizeof) \
    X(snd_seq_query_subscribe_set_index) X(snd_seq_query_subscribe_set_root) X(snd_seq_query_subscribe_set_type) \
    X(snd_seq_set_client_name)
    KOLM_ALSA_FUNCTIONS(KOLM_LIBRARY_MEMBER)
};

// Loads the library on the first call; null, with `error` set, when it
// cannot be loaded or lacks one of the functions.
const AlsaLibrary* alsa_library(std::string& error);
// The table, for code that runs only once alsa_library has succeeded.
const AlsaLibrary& alsa();

}  // namespace platform::libs

// ALSA's snd_*_alloca macros call the library's *_sizeof functions by name;
// this does the same through the table: KOLM_ALSA_ALLOCA(snd_pcm_hw_params, &hw).
#define KOLM_ALSA_ALLOCA(type, ptr)                                              \
    do {                                                                         \
        const std::size_t kolm_bytes = platform::libs::alsa().type##_sizeof();   \
        *(ptr) = static_cast<type##_t*>(alloca(kolm_bytes));                     \
        std::memset(*(ptr), 0, kolm_bytes);                                      \
    } while (0)
