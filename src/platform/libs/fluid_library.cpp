/*
 * Fills one shared table of FluidSynth function pointers and words a failed load for the user.
 */
#include "platform/libs/fluid_library.h"

namespace platform::libs {
namespace {

FluidLibrary table;

}  // namespace

const FluidLibrary* fluid_library(std::string& error) {
    std::string failure;
    const FluidLibrary* loaded = loaded_table(
        table, {KOLM_FLUIDSYNTH_SONAME}, KOLM_FLUIDSYNTH_PACKAGE,
        [](FluidLibrary& table, Symbols& symbols) { KOLM_FLUID_FUNCTIONS(KOLM_LIBRARY_RESOLVE) }, failure);
    // error is written only on failure; a successful load leaves it as it was.
    if (!loaded) error = "FluidSynth: " + failure + ": the built-in synthesizer is off";
    return loaded;
}

}  // namespace platform::libs
