/*
 * Loads FluidSynth at run time and fills a table of its functions, once per process. The first
 * caller does the work under call_once; later callers get the same table, or the same failure text
 * without another attempt.
 */
#include "platform/audio/fluid_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::audio {

const FluidLibrary* fluid_library(std::string& error) {
    static FluidLibrary library;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = nullptr;
        for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"})
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (!handle) {
            failure = "Cannot load FluidSynth (install libfluidsynth3): the built-in synthesizer is off";
            return;
        }
// Expands for each listed function and stores the symbol under its own name; one missing symbol
// fails the whole table.
#define KOLM_FLUID_RESOLVE(name)                                                       \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));   \
    if (!library.name) failure = "FluidSynth lacks " #name ": the built-in synthesizer is off";
        KOLM_FLUID_FUNCTIONS(KOLM_FLUID_RESOLVE)
#undef KOLM_FLUID_RESOLVE
    });
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    return &library;
}

}  // namespace platform::audio
