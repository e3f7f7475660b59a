#pragma once
// FluidSynth, for the built-in synthesizer, loaded when first used
// (runtime_library.h): a program that never sounds General MIDI (-x, no
// audio output, the console tools) never loads it.

#include <fluidsynth.h>

#include <string>

#include "platform/libs/runtime_library.h"

namespace platform::libs {

struct FluidLibrary {
#define KOLM_FLUID_FUNCTIONS(X)                                                                          \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)   \
    X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)             \
    X(fluid_synth_write_float) X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_cc)           \
    X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_key_pressure)           \
    X(fluid_synth_pitch_bend) X(fluid_synth_sysex) X(fluid_synth_all_sounds_off)
    KOLM_FLUID_FUNCTIONS(KOLM_LIBRARY_MEMBER)
};

// The library, loaded on the first call; null, with error set, when it
// cannot be loaded or lacks a function.
const FluidLibrary* fluid_library(std::string& error);

}  // namespace platform::libs
